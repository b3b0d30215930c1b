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
#include <utility>

#include "stream.h"

namespace korva::recorder {

namespace {

const char kHeader[] = "korvalab-recorder-journal 1";
constexpr auto kSyncEvery = std::chrono::milliseconds(250);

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

Journal::Journal(const std::filesystem::path& folder, const Setup& setup, const Run& run,
                 const std::filesystem::path& replaces)
    : width_(run.signal_ids().size()) {
  make_own_folder(folder);
  for (int attempt = 0;; ++attempt) {
    path_ = folder / ("run-" + std::to_string(::getpid()) + "-" + std::to_string(::time(nullptr)) + "-" +
                      std::to_string(attempt) + ".journal");
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0) break;
    if (errno != EEXIST || attempt == 100) fail("cannot make the journal " + path_.string(), errno);
  }
  ::flock(fd_, LOCK_EX | LOCK_NB);
  QJsonObject about{{"name", QString::fromStdString(run.name())},
                    {"inputs", signals_json(run.signal_ids())},
                    {"setup", setup_json(setup)}};
  if (!run.started().empty()) about["started"] = QString::fromStdString(run.started());
  header_ = std::string(kHeader) + "\n" + QJsonDocument(about).toJson(QJsonDocument::Compact).toStdString() + "\n";
  append_from(run, 0);
  if (!replaces.empty()) {
    // The journal this one takes over from holds the run until this one does on
    // the disk: locked meanwhile, so that no recorder offers it again.
    replaced_fd_ = ::open(replaces.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (replaced_fd_ >= 0) {
      ::flock(replaced_fd_, LOCK_EX | LOCK_NB);
      replaced_ = replaces;
    }
  }
  // The thread writes the first lines at once; the caller does not wait for them.
  thread_ = std::thread([this] { work(); });
}

Journal::~Journal() {
  {
    // Unless finished or given up, the thread writes and syncs all it was given
    // before it ends, so that a run left behind comes back whole.
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
  // Not taken over (this journal failed first): the run stays in the old one.
  if (replaced_fd_ >= 0) ::close(replaced_fd_);
}

void Journal::remove_replaced() {
  if (replaced_fd_ < 0) return;
  ::unlink(replaced_.c_str());
  ::close(replaced_fd_);
  replaced_fd_ = -1;
}

bool Journal::ended() const {
  const std::lock_guard lock(mutex_);
  return ended_;
}

void Journal::throw_failure() const {
  if (!failure_.empty()) throw std::runtime_error(failure_);
}

void Journal::append(double t, std::span<const std::uint8_t> counts) {
  const std::lock_guard lock(mutex_);
  throw_failure();
  times_.push_back(t);
  counts_.insert(counts_.end(), counts.begin(), counts.end());
  ++given_;
  // The thread wakes by itself within its period; a large backlog wakes it now.
  if (times_.size() == 4096) wake_.notify_one();
}

void Journal::flush_if_due() {
  const std::lock_guard lock(mutex_);
  throw_failure();
}

void Journal::append_from(const Run& run, std::size_t first) {
  const std::lock_guard lock(mutex_);
  throw_failure();
  for (std::size_t s = first; s < run.size(); ++s) {
    times_.push_back(run.time(s));
    for (std::size_t c = 0; c < width_; ++c) counts_.push_back(run.count(s, Column(c)));
    ++given_;
  }
  if (times_.size() >= 4096) wake_.notify_one();
}

void Journal::flush_soon() {
  {
    const std::lock_guard lock(mutex_);
    throw_failure();
    flush_asked_ = true;
  }
  wake_.notify_one();
}

void Journal::flush() {
  std::unique_lock lock(mutex_);
  throw_failure();
  if (ending_) return;
  const std::uint64_t wanted = given_;
  flush_asked_ = true;
  wake_.notify_one();
  done_.wait(lock, [&] { return synced_ >= wanted || !failure_.empty() || ending_; });
  throw_failure();
}

// The journal's thread: every kSyncEvery, or at once when asked or when much is
// waiting, what was handed over is written as text and put on the disk, the
// lock let go meanwhile. It ends when the journal is finished (what was not yet
// written is not wanted), gives up at a failure, and at the journal's end once
// all it was given is on the disk.
void Journal::work() {
  std::unique_lock lock(mutex_);
  std::vector<double> times;
  std::vector<std::uint8_t> counts;
  std::string text;
  bool first = true;
  for (;;) {
    if (!first) {
      wake_.wait_for(lock, kSyncEvery,
                     [&] { return ending_ || closing_ || flush_asked_ || times_.size() >= 4096; });
    }
    first = false;
    if (ending_) break;
    const bool asked = flush_asked_;
    flush_asked_ = false;
    if (header_.empty() && times_.empty() && synced_ == given_) {
      if (asked) done_.notify_all();
      if (closing_) break;
      continue;
    }
    text.clear();
    text.swap(header_);
    times.swap(times_);
    counts.swap(counts_);
    const std::uint64_t upto = given_;
    const int fd = fd_;
    lock.unlock();
    for (std::size_t s = 0; s < times.size(); ++s) {
      text += sample_line(times[s], std::span(counts.data() + s * width_, width_));
    }
    std::string failure;
    std::size_t done = 0;
    while (failure.empty() && done < text.size()) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno != EINTR) failure = "cannot write the journal " + path_.string() + ": " + std::strerror(errno);
      if (n > 0) done += static_cast<std::size_t>(n);
    }
    if (failure.empty() && ::fdatasync(fd) != 0) {
      failure = "cannot write the journal " + path_.string() + ": " + std::strerror(errno);
    }
    times.clear();
    counts.clear();
    if (failure.empty()) {
      // The run is on the disk here: the journal it came back from goes (the lock
      // let go meanwhile, as for a write).
      lock.lock();
      const int replaced_fd = std::exchange(replaced_fd_, -1);
      const std::filesystem::path replaced = std::move(replaced_);
      lock.unlock();
      if (replaced_fd >= 0) {
        ::unlink(replaced.c_str());
        ::close(replaced_fd);
      }
    }
    lock.lock();
    if (failure.empty()) {
      synced_ = upto;
    } else {
      // The journal is given up: what reached the file stays for a recovery.
      failure_ = failure;
      ending_ = true;
    }
    done_.notify_all();
  }
  ended_ = true;
  done_.notify_all();
}

void Journal::finish() {
  {
    const std::lock_guard lock(mutex_);
    if (finished_) return;
    finished_ = true;
    // Gone from the folder at once, so no recovery offers the run again; a write
    // the thread has in hand goes on into the removed file, and nothing after it.
    ::unlink(path_.c_str());
    remove_replaced();
    ending_ = true;
    times_.clear();
    counts_.clear();
  }
  wake_.notify_all();
  done_.notify_all();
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
  // A start that is not one (damage) leaves the run's start unknown, not the run unread.
  if (const std::string started = about["started"].toString().toStdString(); is_start_text(started)) {
    recovered.run.set_started(started);
  }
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
