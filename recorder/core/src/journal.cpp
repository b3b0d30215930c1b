#include "korva/recorder/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "stream.h"

namespace korva::recorder {

namespace {

const char kHeader[] = "korvalab-recorder-journal 1";
constexpr auto kSyncEvery = std::chrono::milliseconds(500);

[[noreturn]] void fail(const std::string& what, int error) {
  throw std::runtime_error(what + ": " + std::strerror(error));
}

// Makes `folder` and the folders above it that are missing, for this user only,
// and checks that the last one is a real folder of this user's that no one else
// may write in.
void make_own_folder(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::create_directories(folder.parent_path(), ignored);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) fail("cannot make " + folder.string(), errno);
  struct stat st{};
  if (::lstat(folder.c_str(), &st) != 0) fail("cannot use " + folder.string(), errno);
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
    throw std::runtime_error("the journal folder " + folder.string() +
                             " is not a folder of yours that only you may write in");
  }
}

std::string sample_line(double t, std::span<const std::uint8_t> counts) {
  char text[40];
  std::string line(text, std::to_chars(text, text + sizeof text, t).ptr);
  for (const std::uint8_t c : counts) line += "," + std::to_string(c);
  return line + "\n";
}

}  // namespace

std::filesystem::path journal_folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::filesystem::path base;
  if (state != nullptr && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home != nullptr ? home : "/") / ".local" / "state";
  }
  return base / "korvalab" / "recorder";
}

Journal::Journal(const std::filesystem::path& folder, const Setup& setup, const Run& run) {
  make_own_folder(folder);
  for (int attempt = 0;; ++attempt) {
    path_ = folder / ("run-" + std::to_string(::getpid()) + "-" + std::to_string(::time(nullptr)) + "-" +
                      std::to_string(attempt) + ".journal");
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0) break;
    if (errno != EEXIST || attempt == 100) fail("cannot make the journal " + path_.string(), errno);
  }
  ::flock(fd_, LOCK_EX | LOCK_NB);
  const QJsonObject about{{"name", QString::fromStdString(run.name())},
                          {"inputs", signals_json(run.signal_ids())},
                          {"setup", setup_json(setup)}};
  waiting_ = std::string(kHeader) + "\n" + QJsonDocument(about).toJson(QJsonDocument::Compact).toStdString() + "\n";
  append_from(run, 0);
  flush();
}

Journal::~Journal() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (const std::exception&) {
    // A journal that cannot be written any more keeps what reached it.
  }
  ::close(fd_);
}

void Journal::append(double t, std::span<const std::uint8_t> counts) {
  waiting_ += sample_line(t, counts);
  if (waiting_.size() >= 1 << 16) {
    flush();
  } else {
    flush_if_due();
  }
}

void Journal::flush_if_due() {
  if (!waiting_.empty() && std::chrono::steady_clock::now() - last_sync_ >= kSyncEvery) flush();
}

void Journal::append_from(const Run& run, std::size_t first) {
  std::vector<std::uint8_t> row(run.signal_ids().size());
  for (std::size_t s = first; s < run.size(); ++s) {
    for (std::size_t c = 0; c < row.size(); ++c) row[c] = run.count(s, static_cast<int>(c));
    append(run.time(s), row);
  }
}

void Journal::write_waiting() {
  std::size_t done = 0;
  while (done < waiting_.size()) {
    const ssize_t n = ::write(fd_, waiting_.data() + done, waiting_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      waiting_.erase(0, done);
      fail("cannot write the journal " + path_.string(), errno);
    }
    done += static_cast<std::size_t>(n);
  }
  waiting_.clear();
}

void Journal::flush() {
  if (fd_ < 0) return;
  write_waiting();
  if (::fdatasync(fd_) != 0) fail("cannot write the journal " + path_.string(), errno);
  last_sync_ = std::chrono::steady_clock::now();
}

void Journal::finish() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  waiting_.clear();
}

namespace {

// The next whole line of `in` (its line break taken off) into `line`: false at the
// end, where a last line without its break is one a crash cut, or at a line
// longer than `most`.
bool whole_line(Source& in, std::string& line, std::size_t most) {
  line.clear();
  for (int c; (c = in.get()) >= 0;) {
    if (c == '\n') return true;
    if (line.size() == most) return false;
    line += static_cast<char>(c);
  }
  return false;
}

// A sample line, "t,count,...", with one count per input: false for anything else.
bool read_sample(const std::string& line, double& t, std::vector<std::uint8_t>& row) {
  const char* p = line.data();
  const char* end = p + line.size();
  auto r = std::from_chars(p, end, t);
  if (r.ec != std::errc() || !std::isfinite(t)) return false;
  p = r.ptr;
  for (auto& count : row) {
    unsigned value = 0;
    if (p == end || *p != ',') return false;
    r = std::from_chars(p + 1, end, value);
    if (r.ec != std::errc() || value > 255) return false;
    count = static_cast<std::uint8_t>(value);
    p = r.ptr;
  }
  return p == end;
}

// The journal open on `fd`, read a piece at a time: its set-up and its run, the
// samples gathered and the run then made at its size.
Recovered read_journal(int fd, const std::filesystem::path& file) {
  Source in(fd, UINT64_MAX);
  std::string header, about_line;
  if (!whole_line(in, header, 64) || header != kHeader || !whole_line(in, about_line, 1 << 20)) {
    throw std::runtime_error("not a journal");
  }
  const QJsonObject about = QJsonDocument::fromJson(QByteArray::fromStdString(about_line)).object();
  const std::vector<int> inputs = signals_from_json(about["inputs"]);
  Recovered recovered{file, setup_from_json(about["setup"].toObject()),
                      Run(about["name"].toString().toStdString(), inputs)};
  Pieces<double> times;
  Pieces<std::uint8_t> counts;
  std::vector<std::uint8_t> row(inputs.size());
  double t = 0;
  // Up to the first line that is no sample of this run: a cut one, or damage.
  for (std::string line; whole_line(in, line, 4096) && read_sample(line, t, row);) {
    if (times.size() > 0 && t < times[times.size() - 1]) break;
    times.push_back(t);
    for (const std::uint8_t count : row) counts.push_back(count);
  }
  Run& run = recovered.run;
  run.reserve(times.size());
  const std::size_t width = row.size();
  std::size_t read = 0;  // the counts taken into the run
  for (std::size_t s = 0; s < times.size(); ++s) {
    for (std::size_t c = 0; c < width; ++c) row[c] = counts[read++];
    run.append(times[s], row);
    // Each piece given back once it is in the run.
    if ((s + 1) % Pieces<double>::kPiece == 0) times.release_piece_of(s);
    if (read % Pieces<std::uint8_t>::kPiece < width) counts.release_piece_of(read - width);
  }
  return recovered;
}

}  // namespace

std::vector<Recovered> abandoned_journals(const std::filesystem::path& folder) {
  std::vector<Recovered> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() != ".journal") continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st{};
    // A journal being written is locked by its recorder; only this user's own
    // regular files are read back.
    const bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                        ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    try {
      if (usable) found.push_back(read_journal(fd, entry.path()));
    } catch (const std::exception&) {
      // Not a journal this recorder can read: left alone.
    }
    ::close(fd);
  }
  return found;
}

void discard_journal(const std::filesystem::path& file) { ::unlink(file.c_str()); }

}  // namespace korva::recorder
