// The experiment the recorder's window shows: the set-up and the runs, each run
// with its journal as one record, and whether anything is unsaved.
//
// The window builds settings and shows what the experiment holds; every change
// to the runs goes through here, so the journals, the dirty state and the
// observers follow it in one place. No widgets: an observer is told of changes
// (on the thread that made them, the window's).
//
//   Experiment experiment(journal_folder());
//   experiment.observe(&window);
//   const std::size_t at = experiment.add(Run("Run 1", {3}));   // journalled
//   experiment.grow(at, [&](Run& run) { acquisition.take_into(run); });
//   auto snapshot = experiment.snapshot();   // a copy to save on another thread
//   ... write session_bytes(*snapshot.session) ...
//   experiment.saved(snapshot, path);        // journals gone, clean unless changed since
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "korva/recorder/journal.h"
#include "korva/recorder/run.h"
#include "korva/recorder/session.h"

namespace korva::recorder {

class ExperimentObserver {
 public:
  virtual ~ExperimentObserver() = default;
  // Runs were added, removed, renamed, hidden, or all replaced (open, recover).
  virtual void runs_changed() {}
  // Samples came into run `index`.
  virtual void run_grew(std::size_t /*index*/) {}
  // The set-up was replaced (an opened session, with its analyses; recovered units).
  virtual void setup_changed() {}
  // The experiment became saved or unsaved, or its file changed.
  virtual void dirty_changed() {}
  // A journal failed and was given up: the run is kept, only not journalled.
  virtual void journal_failed(std::size_t /*index*/, const std::string& /*what*/) {}
};

class Experiment {
 public:
  // Journals go to `folder` (journal_folder() for a user's recorder).
  explicit Experiment(std::filesystem::path folder);
  // The runs' journals stay behind unless discard() or saved() removed them: a
  // recorder ended without saving offers them back at its next start. Waits for
  // the journals' threads: each puts what it was given on the disk first.
  ~Experiment();
  Experiment(const Experiment&) = delete;
  Experiment& operator=(const Experiment&) = delete;

  void observe(ExperimentObserver* observer) { observers_.push_back(observer); }

  // The set-up as the window's controls hold it (they write it in place): the
  // runs are not changed by it, a new run's journal takes it.
  const Setup& setup() const { return setup_; }
  Setup& setup() { return setup_; }
  void set_setup(Setup setup) { setup_ = std::move(setup); }

  // The fits shown, the calculated columns and the annotations, saved with the
  // runs. Setting others than those held makes the experiment unsaved.
  const Analyses& analyses() const { return analyses_; }
  void set_analyses(Analyses analyses);

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  const Run& run(std::size_t index) const { return records_.at(index).run; }
  const Run& operator[](std::size_t index) const { return records_[index].run; }
  const Run& last() const { return records_.back().run; }
  bool journalled(std::size_t index) const { return records_.at(index).journal != nullptr; }
  // Every run, in order.
  std::vector<const Run*> runs() const;

  bool dirty() const { return dirty_; }
  // The session file the experiment was opened from or last saved to ("" for none).
  const std::filesystem::path& file() const { return file_; }

  // Adds `run` at the end with a journal of its own (its samples so far written
  // first), its start the wall clock now unless it has one; a journal that cannot be made is told to the observers, and the run
  // is kept without one. Returns its index.
  std::size_t add(Run run);
  // `fill` adds samples to run `index`; they go to its journal.
  void grow(std::size_t index, const std::function<void(Run&)>& fill);
  // The journal of run `index` puts all its samples on the disk now, on its own
  // thread (the end of a run): the caller does not wait for the disk.
  void sync(std::size_t index);
  // Removes run `index` and its journal's file at once, without waiting for a
  // write of the journal's in hand (as saved(), discard() and open() do),
  // with the fits and annotations of it.
  void remove(std::size_t index);
  void rename(std::size_t index, std::string name);
  void set_hidden(std::size_t index, bool hidden);

  // The last kUndoSteps deletions and renamings can be taken back, newest first.
  // Opening a session forgets them.
  static constexpr std::size_t kUndoSteps = 10;
  struct Undoable {
    enum class Kind { Remove, Rename } kind;
    std::string name;  // the run's name: the one deleted, or the one before a renaming
  };
  // What undo() would take back next, or nothing.
  std::optional<Undoable> next_undo() const;
  // Takes back the newest deletion (the run back in its place with its fits and
  // annotations, and a journal of its own again) or renaming; the index of the run it gave back, or nothing
  // when there was nothing to take back.
  std::optional<std::size_t> undo();

  // What a save writes, taken on the window's thread and written on any.
  struct Snapshot {
    std::shared_ptr<const Session> session;
    std::vector<std::weak_ptr<Journal>> journals;  // of the runs it holds whole
    std::uint64_t edits = 0;
  };
  // A copy of the set-up and the runs; `growing` names a run still recording,
  // whose journal stays after the save, as the copy does not hold it whole.
  Snapshot snapshot(std::optional<std::size_t> growing = std::nullopt) const;
  // The snapshot is in `file`: the runs it held need their journals no more, and
  // the experiment is clean unless it changed since.
  void saved(const Snapshot& snapshot, std::filesystem::path file);
  // Writes the experiment to `file` as a session (on this thread), then saved().
  // Throws std::runtime_error with nothing changed when it cannot.
  void save(const std::filesystem::path& file);

  // The session in `file` replaces the set-up and the runs (the old runs'
  // journals are removed); throws std::runtime_error, nothing changed.
  void open(const std::filesystem::path& file);
  // The runs whose journals a recorder that is gone left in the folder, with their
  // set-ups: what recover() would take back.
  std::vector<Recovered> abandoned() const;
  // Takes the `found` runs back at the end, each with a journal of its own again
  // (its old journal removed once the new one holds the run on the disk), and the
  // first one's units and sweep and trigger settings: the experiment is unsaved.
  void recover(std::vector<Recovered> found);
  // The runs are not wanted: their journals are removed, the runs kept until the
  // experiment goes (a window closed with Discard, a command line's run exported).
  void discard();

 private:
  struct Record {
    Run run;
    std::shared_ptr<Journal> journal;  // none once saved, or when it could not be made
  };
  struct Undo {
    Undoable::Kind kind;
    std::size_t index;
    std::optional<Run> run;  // a deleted run
    std::string name;        // a renamed run's old name
    Analyses of_run;         // a deleted run's fits and annotations
  };
  void remember(Undo undo);
  void edited();
  void journal(Record& record, std::size_t index, const std::filesystem::path& replaces = {});
  // Removes the journal's file and hands the journal to finishing_.
  void finish(std::shared_ptr<Journal>& journal);
  template <typename F>
  void tell(F&& f) {
    for (ExperimentObserver* o : observers_) f(*o);
  }

  std::filesystem::path folder_;
  Setup setup_;
  Analyses analyses_;
  std::vector<Record> records_;
  // Finished journals whose threads may still be writing: let go once they end.
  std::vector<std::shared_ptr<Journal>> finishing_;
  std::vector<Undo> undos_;  // oldest first
  std::vector<ExperimentObserver*> observers_;
  std::filesystem::path file_;
  bool dirty_ = false;
  std::uint64_t edits_ = 0;  // changes counted, so a save knows whether it saved them all
};

}  // namespace korva::recorder
