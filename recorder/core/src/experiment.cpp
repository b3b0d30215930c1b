/*
 * Keeps an experiment's runs in memory with their setup, analyses, undo steps and unsaved state,
 * and mirrors runs to crash journals in a folder. A run enters through add or recover and gets a
 * journal. Growing it appends the new samples there, and a failing journal is dropped and reported
 * while the run stays. Changes pass through a shared edit counter, which a snapshot copies so that
 * a save finishing later can tell whether it is still current. Once a session is saved, the
 * journals it covers are finished.
 */
#include "korva/recorder/experiment.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace korva::recorder {

Experiment::Experiment(std::filesystem::path folder) : folder_(std::move(folder)) {}

Experiment::~Experiment() = default;

void Experiment::finish(std::shared_ptr<Journal>& journal) {
  if (!journal) return;
  journal->finish();
  // Its thread may still be in a write the disk holds: the journal is kept until
  // that thread ends, so the caller never waits for it (the experiment's end does).
  finishing_.push_back(std::move(journal));
  journal.reset();
  // Journals whose thread has ended are dropped here, on the next finish, so the list doesn't grow
  // with every run.
  std::erase_if(finishing_, [](const std::shared_ptr<Journal>& j) { return j->ended(); });
}

// The pointers lead into the records themselves, so they hold only until a run is added, removed
// or restored.
std::vector<const Run*> Experiment::runs() const {
  std::vector<const Run*> all;
  all.reserve(records_.size());
  for (const Record& r : records_) all.push_back(&r.run);
  return all;
}

// Counts every edit but tells observers only when the state turns from clean to dirty: three edits
// after a save raise the counter by three and give one notice.
void Experiment::edited() {
  ++edits_;
  const bool was = dirty_;
  dirty_ = true;
  if (!was) tell([](ExperimentObserver& o) { o.dirty_changed(); });
}

// A journal that can't be started is no error for the caller: the run goes on without one, and
// observers learn which run is unprotected. The index serves only that report.
void Experiment::journal(Record& record, std::size_t index, const std::filesystem::path& replaces) {
  try {
    record.journal = std::make_shared<Journal>(folder_, setup_, record.run, replaces);
  } catch (const std::exception& e) {
    record.journal.reset();
    const std::string what = e.what();
    tell([&](ExperimentObserver& o) { o.journal_failed(index, what); });
  }
}

void Experiment::set_analyses(Analyses analyses) {
  if (analyses == analyses_) return;
  analyses_ = std::move(analyses);
  edited();
}

std::size_t Experiment::add(Run run) {
  if (run.started().empty()) run.set_started(started_now());
  records_.push_back({std::move(run), nullptr});
  const std::size_t index = records_.size() - 1;
  journal(records_.back(), index);
  edited();
  tell([](ExperimentObserver& o) { o.runs_changed(); });
  return index;
}

void Experiment::grow(std::size_t index, const std::function<void(Run&)>& fill) {
  Record& record = records_.at(index);
  // Samples from the old size on are the new ones: a run growing from 100 to 130 has 100 to 129
  // appended to its journal. `fill` must therefore only append, and must not add or remove runs,
  // as the record is held by reference across it.
  const std::size_t before = record.run.size();
  fill(record.run);
  if (record.journal) {
    try {
      record.journal->append_from(record.run, before);
    } catch (const std::exception& e) {
      record.journal.reset();
      const std::string what = e.what();
      tell([&](ExperimentObserver& o) { o.journal_failed(index, what); });
    }
  }
  if (record.run.size() != before) tell([&](ExperimentObserver& o) { o.run_grew(index); });
}

void Experiment::sync(std::size_t index) {
  Record& record = records_.at(index);
  if (!record.journal) return;
  try {
    record.journal->flush_soon();
  } catch (const std::exception& e) {
    record.journal.reset();
    const std::string what = e.what();
    tell([&](ExperimentObserver& o) { o.journal_failed(index, what); });
  }
}

void Experiment::remember(Undo undo) {
  // The oldest step goes first once the list is full, so the remaining ones still undo in unbroken
  // order from the newest back.
  if (undos_.size() == kUndoSteps) undos_.erase(undos_.begin());
  undos_.push_back(std::move(undo));
}

std::optional<Experiment::Undoable> Experiment::next_undo() const {
  if (undos_.empty()) return std::nullopt;
  const Undo& u = undos_.back();
  // A removed run carries its own name; for a rename the step holds the name from before it.
  return Undoable{u.kind, u.kind == Undoable::Kind::Remove ? u.run->name() : u.name};
}

std::optional<std::size_t> Experiment::undo() {
  if (undos_.empty()) return std::nullopt;
  Undo u = std::move(undos_.back());
  undos_.pop_back();
  // Every change since the step was made is undone before it, so its index is
  // the run's place again.
  const std::size_t index = std::min(u.index, records_.size());
  if (u.kind == Undoable::Kind::Remove) {
    // The run comes back without its old journal, which removal finished, so a new one is started
    // for it.
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(index), Record{std::move(*u.run), nullptr});
    journal(records_[index], index);
    // What was of later runs moves up one place again, and the run's own comes back.
    for (ShownFit& f : analyses_.fits) f.run += f.run >= index ? 1 : 0;
    // Shifting must come before the run's own items are added, or those would be shifted too. With
    // run 1 restored, an item at run 1 moves to 2, and then the restored ones enter at 1.
    for (Annotation& a : analyses_.annotations) a.run += a.run >= index ? 1 : 0;
    for (ShownFit& f : u.of_run.fits) analyses_.fits.push_back({std::move(f.fit), index, f.signal, f.against, f.range});
    for (Annotation& a : u.of_run.annotations) analyses_.annotations.push_back({index, a.at, std::move(a.signal), std::move(a.text)});
  } else {
    if (index >= records_.size()) return std::nullopt;
    records_[index].run.rename(std::move(u.name));
  }
  edited();
  tell([](ExperimentObserver& o) { o.runs_changed(); });
  return index;
}

void Experiment::remove(std::size_t index) {
  Record& record = records_.at(index);
  finish(record.journal);
  Analyses of_run;
  // The run's fits and annotations are copied before the analyses are told of the removal, so that
  // undo can bring them back.
  for (const ShownFit& f : analyses_.fits) {
    if (f.run == index) of_run.fits.push_back(f);
  }
  for (const Annotation& a : analyses_.annotations) {
    if (a.run == index) of_run.annotations.push_back(a);
  }
  remember({Undoable::Kind::Remove, index, std::move(record.run), {}, std::move(of_run)});
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
  analyses_.run_removed(index);
  edited();
  tell([](ExperimentObserver& o) { o.runs_changed(); });
}

void Experiment::rename(std::size_t index, std::string name) {
  Record& record = records_.at(index);
  if (record.run.name() == name) return;
  remember({Undoable::Kind::Rename, index, std::nullopt, record.run.name(), {}});
  record.run.rename(std::move(name));
  edited();
  tell([](ExperimentObserver& o) { o.runs_changed(); });
}

void Experiment::set_hidden(std::size_t index, bool hidden) {
  Record& record = records_.at(index);
  if (record.run.hidden() == hidden) return;
  record.run.set_hidden(hidden);
  edited();
  tell([](ExperimentObserver& o) { o.runs_changed(); });
}

// A copy of the runs, setup and analyses that later edits don't touch. Journals are held weakly,
// so a snapshot keeps none alive.
Experiment::Snapshot Experiment::snapshot(std::optional<std::size_t> growing) const {
  Snapshot s;
  auto session = std::make_shared<Session>();
  session->setup = setup_;
  session->analyses = analyses_;
  session->runs.reserve(records_.size());
  for (std::size_t i = 0; i < records_.size(); ++i) {
    session->runs.push_back(records_[i].run);
    // A run being recorded is not whole in the copy: its journal stays.
    s.journals.push_back(growing == i ? std::weak_ptr<Journal>() : records_[i].journal);
  }
  s.session = std::move(session);
  s.edits = edits_;
  return s;
}

void Experiment::saved(const Snapshot& snapshot, std::filesystem::path file) {
  for (const auto& weak : snapshot.journals) {
    const auto journal = weak.lock();
    if (!journal) continue;
    // Matched by journal, not by index, since runs may have been added or removed since the
    // snapshot. A journal started later isn't in the snapshot and goes on.
    for (Record& r : records_) {
      if (r.journal == journal) finish(r.journal);
    }
  }
  file_ = std::move(file);
  // With a snapshot at edit 7 and the counter now at 8, the file lacks an edit and the experiment
  // stays dirty.
  if (snapshot.edits == edits_) dirty_ = false;
  tell([](ExperimentObserver& o) { o.dirty_changed(); });
}

void Experiment::save(const std::filesystem::path& file) {
  const Snapshot s = snapshot();
  const std::string bytes = session_bytes(*s.session);
  if (bytes.size() > kSessionMostBytes) {
    throw std::runtime_error(file.string() + " is not saved: its runs take more than a session file may hold");
  }
  // A file of the user's own, replaced whole: written aside, then renamed.
  const std::filesystem::path aside = file.string() + ".saving";
  const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot save " + file.string() + ": " + std::strerror(errno));
  std::size_t done = 0;
  int error = 0;
  // A write may take only part: of 10 bytes with 6 taken, the next starts at 6. An interrupted
  // call leaves `error` at 0 and is tried again.
  while (error == 0 && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  // The bytes must reach the disk before the rename, or a crash could leave the file's name on
  // incomplete contents.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  ::close(fd);
  if (error == 0 && ::rename(aside.c_str(), file.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(aside.c_str());
    throw std::runtime_error("cannot save " + file.string() + ": " + std::strerror(error));
  }
  saved(s, file);
}

void Experiment::open(const std::filesystem::path& file) {
  // Read before anything is dropped: if this throws, the current experiment is untouched.
  Session session = read_session_file(file);
  discard();
  records_.clear();
  undos_.clear();
  for (Run& run : session.runs) records_.push_back({std::move(run), nullptr});
  setup_ = std::move(session.setup);
  analyses_ = std::move(session.analyses);
  file_ = file;
  dirty_ = false;
  tell([](ExperimentObserver& o) { o.setup_changed(); });
  tell([](ExperimentObserver& o) { o.runs_changed(); });
  tell([](ExperimentObserver& o) { o.dirty_changed(); });
}

std::vector<Recovered> Experiment::abandoned() const { return abandoned_journals(folder_); }

void Experiment::recover(std::vector<Recovered> found) {
  if (found.empty()) return;
  // The units, and the staircase's and the capture's settings, as the recorder
  // that is gone had them.
  setup_.quantities = found.front().setup.quantities;
  // The setup is taken from the first run found, and before the loop, because the new journals are
  // started with it.
  setup_.sweep = found.front().setup.sweep;
  setup_.trigger = found.front().setup.trigger;
  for (Recovered& r : found) {
    records_.push_back({std::move(r.run), nullptr});
    // The run gets a journal of its own again, so that it survives the next crash
    // too; the old one goes once the new one holds the run on the disk.
    journal(records_.back(), records_.size() - 1, r.file);
  }
  edited();
  tell([](ExperimentObserver& o) { o.setup_changed(); });
  tell([](ExperimentObserver& o) { o.runs_changed(); });
}

void Experiment::discard() {
  for (Record& r : records_) finish(r.journal);
}

}  // namespace korva::recorder
