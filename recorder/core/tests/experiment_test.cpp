#include "korva/recorder/experiment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "korva/testing/environment.h"
#include "korva/testing/held_syncs.h"

namespace korva::recorder {
namespace {

namespace fs = std::filesystem;

// What the window would be told, in order.
struct Told : ExperimentObserver {
  std::vector<std::string> events;
  void runs_changed() override { events.push_back("runs"); }
  void run_grew(std::size_t index) override { events.push_back("grew " + std::to_string(index)); }
  void setup_changed() override { events.push_back("setup"); }
  void dirty_changed() override { events.push_back("dirty"); }
  void journal_failed(std::size_t index, const std::string&) override {
    events.push_back("journal failed " + std::to_string(index));
  }
  std::vector<std::string> take() { return std::exchange(events, {}); }
};

std::size_t journals_in(const fs::path& folder) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ".journal";
  return n;
}

void add_samples(recorder::Run& run, int n) {
  std::vector<std::uint8_t> row(run.signal_ids().size());
  for (int s = 0; s < n; ++s) {
    for (auto& c : row) c = static_cast<std::uint8_t>(s);
    run.append(run.empty() ? 0.0 : run.time(run.size() - 1) + 0.01, row);
  }
}

// Whether `file` is gone within ten seconds: what a journal's thread removes.
bool gone_soon(const fs::path& file) {
  for (int i = 0; i < 1000 && fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !fs::exists(file);
}

struct ExperimentTest : ::testing::Test {
  fs::path home = korva::testing::isolate();
  fs::path folder = home / "journals";
  Told told;
};

// Each change to the runs goes to the journals, the dirty state and the
// observers at once: a run added has its journal, samples grown reach it, a
// removed run's journal goes with it, renaming to the same name is no change.
TEST_F(ExperimentTest, ChangesReachTheJournalsTheDirtyStateAndTheObserver) {
  Experiment experiment(folder);
  experiment.observe(&told);
  EXPECT_FALSE(experiment.dirty());
  const std::size_t first = experiment.add(recorder::Run("Run 1", {3, 1}));
  EXPECT_EQ(told.take(), (std::vector<std::string>{"dirty", "runs"}));
  EXPECT_TRUE(experiment.dirty());
  EXPECT_TRUE(experiment.journalled(first));
  experiment.grow(first, [](recorder::Run& run) { add_samples(run, 5); });
  experiment.grow(first, [](recorder::Run&) {});  // nothing came: nothing told
  EXPECT_EQ(told.take(), (std::vector<std::string>{"grew 0"}));
  experiment.sync(first);
  const std::size_t second = experiment.add(recorder::Run("Run 2", {0}));
  EXPECT_EQ(journals_in(folder), 2u);
  experiment.rename(second, "Run 2");
  experiment.set_hidden(second, false);
  EXPECT_EQ(told.take(), (std::vector<std::string>{"runs"})) << "only the add: the rest changed nothing";
  experiment.rename(first, "warm-up");
  experiment.set_hidden(first, true);
  EXPECT_EQ(experiment.run(0).name(), "warm-up");
  EXPECT_TRUE(experiment.run(0).hidden());
  experiment.remove(first);
  EXPECT_EQ(told.take(), (std::vector<std::string>{"runs", "runs", "runs"}));
  ASSERT_EQ(experiment.size(), 1u);
  EXPECT_EQ(experiment.run(0).name(), "Run 2");
  EXPECT_EQ(journals_in(folder), 1u);
  experiment.discard();
  EXPECT_EQ(journals_in(folder), 0u);
}

// A save takes a snapshot; the runs it held whole lose their journals, the one
// still recording keeps its own, and a change made while the save was written
// leaves the experiment unsaved. Opening the file gives the runs and the mode back.
TEST_F(ExperimentTest, ASaveCleansWhatItSavedAndOpensBack) {
  const fs::path file = home / "lab.korvarec";
  {
    Experiment experiment(folder);
    experiment.observe(&told);
    recorder::Setup setup;
    setup.inputs = {3};
    setup.mode = Mode::Xy;
    setup.quantities[3] = Quantity::of(Unit::Volts);
    experiment.set_setup(setup);
    experiment.grow(experiment.add(recorder::Run("Run 1", {3})), [](recorder::Run& run) { add_samples(run, 3); });
    const std::size_t growing = experiment.add(recorder::Run("Run 2", {3}));
    const auto snapshot = experiment.snapshot(growing);
    experiment.grow(growing, [](recorder::Run& run) { add_samples(run, 2); });
    experiment.rename(0, "after the copy");
    experiment.saved(snapshot, file);
    EXPECT_TRUE(experiment.dirty()) << "renamed after the copy was taken";
    EXPECT_FALSE(experiment.journalled(0));
    EXPECT_TRUE(experiment.journalled(1)) << "the run recording was not saved whole";
    EXPECT_EQ(journals_in(folder), 1u);
    told.take();
    experiment.save(file);
    EXPECT_FALSE(experiment.dirty());
    EXPECT_EQ(experiment.file(), file);
    EXPECT_EQ(told.take(), (std::vector<std::string>{"dirty"}));
    EXPECT_EQ(journals_in(folder), 0u);
    EXPECT_FALSE(fs::exists(file.string() + ".saving"));
  }
  Experiment opened(folder);
  opened.observe(&told);
  opened.open(file);
  EXPECT_EQ(told.take(), (std::vector<std::string>{"setup", "runs", "dirty"}));
  EXPECT_FALSE(opened.dirty());
  EXPECT_EQ(opened.setup().mode, Mode::Xy);
  EXPECT_EQ(opened.setup().quantities[3].unit, Unit::Volts);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened.run(0).name(), "after the copy");
  EXPECT_EQ(opened.run(0).size(), 3u);
  EXPECT_EQ(opened.run(1).size(), 2u);
  EXPECT_FALSE(opened.journalled(0)) << "an opened run is in its file";

  // A file that is no session changes nothing.
  std::ofstream(home / "bad.korvarec") << "{\"format\": \"something else\"}";
  EXPECT_THROW(opened.open(home / "bad.korvarec"), std::runtime_error);
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened.file(), file);
  EXPECT_TRUE(told.take().empty());
  // A save where none can be made says so and keeps the experiment unsaved.
  opened.rename(0, "x");
  EXPECT_THROW(opened.save(home / "no such folder" / "lab.korvarec"), std::runtime_error);
  EXPECT_TRUE(opened.dirty());
}

// A recorder that went without saving leaves its runs' journals: the next one
// finds them, takes them back each with a journal of its own (the old files
// gone) and the units of the first, unsaved.
TEST_F(ExperimentTest, RunsLeftBehindAreRecovered) {
  std::string started;
  {
    Experiment gone(folder);
    recorder::Setup setup;
    setup.quantities[1] = Quantity::of(Unit::Volts);
    setup.sweep.settle_s = 1.5;
    setup.trigger.level = 17;
    gone.set_setup(setup);
    gone.grow(gone.add(recorder::Run("left", {1, 2})), [](recorder::Run& run) { add_samples(run, 40); });
    started = gone.run(0).started();
  }
  Experiment next(folder);
  next.observe(&told);
  auto found = next.abandoned();
  ASSERT_EQ(found.size(), 1u);
  const fs::path old_file = found[0].file;
  next.recover(std::move(found));
  EXPECT_EQ(told.take(), (std::vector<std::string>{"dirty", "setup", "runs"}));
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next.run(0).name(), "left");
  EXPECT_EQ(next.run(0).size(), 40u);
  EXPECT_EQ(int{next.run(0).count(39, Column(1))}, 39);
  EXPECT_EQ(next.setup().quantities[1].unit, Unit::Volts);
  EXPECT_EQ(next.setup().sweep.settle_s, 1.5);
  EXPECT_EQ(next.setup().trigger.level, 17);
  EXPECT_TRUE(next.dirty());
  EXPECT_TRUE(next.journalled(0));
  EXPECT_TRUE(next.abandoned().empty()) << "its new journal is held by a live recorder";
  EXPECT_TRUE(is_start_text(next.run(0).started())) << next.run(0).started();
  EXPECT_EQ(next.run(0).started(), started) << "the start the run was added with, from its journal";
  EXPECT_TRUE(gone_soon(old_file)) << "the old journal, once the new one is on the disk";
}

// A run taken back is on the disk at every moment: its old journal stays, locked
// so that no recorder offers it, until the new one holds the run on the disk (a
// power cut while the disk holds the new one's first sync keeps the old one),
// and only then goes, so that the run is never offered twice.
TEST_F(ExperimentTest, ARecoveredRunIsAlwaysInOneJournalOnTheDisk) {
  const fs::path journals = home / "recovered journals";
  {
    Experiment gone(journals);
    gone.grow(gone.add(recorder::Run("left", {1, 2})), [](recorder::Run& run) { add_samples(run, 40); });
  }
  Experiment next(journals);
  auto found = next.abandoned();
  ASSERT_EQ(found.size(), 1u);
  const fs::path old_file = found[0].file;
  {
    korva::testing::HeldSyncs held(journals);
    next.recover(std::move(found));
    ASSERT_TRUE(held.wait_until_holding()) << "the new journal's first sync";
    EXPECT_TRUE(fs::exists(old_file)) << "the only journal on the disk holding the run";
    EXPECT_TRUE(next.abandoned().empty()) << "neither journal is offered while the recorder lives";
  }
  EXPECT_TRUE(gone_soon(old_file));
  EXPECT_EQ(journals_in(journals), 1u);
}

// A journal folder that cannot be made: the run is kept, unjournalled, and the
// observer is told why.
TEST_F(ExperimentTest, ARunWithoutAJournalIsKeptAndTold) {
  std::ofstream(home / "a file") << "x";
  Experiment experiment(home / "a file" / "journals");
  experiment.observe(&told);
  experiment.add(recorder::Run("Run 1", {0}));
  EXPECT_EQ(told.take(), (std::vector<std::string>{"journal failed 0", "dirty", "runs"}));
  EXPECT_EQ(experiment.size(), 1u);
  EXPECT_FALSE(experiment.journalled(0));
}

// Whatever ends a run's journal, a run removed, saved, discarded or replaced by an
// opened session, returns while the disk holds the journals' syncs: the window
// that called it goes on. The ended journal's file is gone at once, so no
// recovery offers that run again; the run still journalled loses no sample
// given while the disk held it, and is offered once the experiment is gone.
TEST_F(ExperimentTest, EndingAJournalNeverWaitsForTheDisk) {
  const fs::path session = home / "other.korvarec";
  {
    Experiment other(home / "other journals");
    other.add(recorder::Run("other", {0}));
    other.save(session);
  }
  using End = std::function<void(Experiment&, const Experiment::Snapshot&)>;
  struct Case {
    const char* what;
    End end;
    std::vector<std::string> runs_after;
    std::string journalled;  // the run whose journal stays, "" for none
  };
  const Case cases[] = {
      {"the first run removed", [](Experiment& e, const Experiment::Snapshot&) { e.remove(0); }, {"Run 2"}, "Run 2"},
      {"the second run removed", [](Experiment& e, const Experiment::Snapshot&) { e.remove(1); }, {"Run 1"}, "Run 1"},
      {"the first run saved", [&](Experiment& e, const Experiment::Snapshot& s) { e.saved(s, home / "lab.korvarec"); },
       {"Run 1", "Run 2"}, "Run 2"},
      {"the runs discarded", [](Experiment& e, const Experiment::Snapshot&) { e.discard(); }, {"Run 1", "Run 2"}, ""},
      {"a session opened", [&](Experiment& e, const Experiment::Snapshot&) { e.open(session); }, {"other"}, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path journals = home / ("journals " + std::to_string(n++));
    {
      Experiment experiment(journals);
      experiment.grow(experiment.add(recorder::Run("Run 1", {3, 1})), [](recorder::Run& run) { add_samples(run, 20); });
      experiment.add(recorder::Run("Run 2", {0}));
      // A save's copy in which the second run, still recording, is not whole.
      const auto snapshot = experiment.snapshot(1);
      korva::testing::HeldSyncs held(journals);
      experiment.grow(0, [](recorder::Run& run) { add_samples(run, 5); });
      experiment.grow(1, [](recorder::Run& run) { add_samples(run, 5); });
      experiment.sync(0);
      experiment.sync(1);
      ASSERT_TRUE(held.wait_until_holding(2)) << "both journals' threads in a sync";
      // Samples that come while the disk holds the journals.
      experiment.grow(0, [](recorder::Run& run) { add_samples(run, 3); });
      experiment.grow(1, [](recorder::Run& run) { add_samples(run, 3); });
      const auto ended = [&] { c.end(experiment, snapshot); };
      EXPECT_TRUE(held.returns_while_held([&] {
        ended();
        EXPECT_EQ(journals_in(journals), c.journalled.empty() ? 0u : 1u);
        EXPECT_TRUE(abandoned_journals(journals).empty());
      }));
      std::vector<std::string> names;
      for (const recorder::Run* run : experiment.runs()) names.push_back(run->name());
      EXPECT_EQ(names, c.runs_after);
    }
    const auto left = abandoned_journals(journals);
    ASSERT_EQ(left.size(), c.journalled.empty() ? 0u : 1u);
    if (!left.empty()) {
      EXPECT_EQ(left[0].run.name(), c.journalled);
      EXPECT_EQ(left[0].run.size(), c.journalled == "Run 1" ? 28u : 8u) << "every sample, those given while held too";
    }
  }
}

std::vector<std::string> names_of(const Experiment& experiment) {
  std::vector<std::string> names;
  for (const recorder::Run* run : experiment.runs()) names.push_back(run->name());
  return names;
}

// Deletions and renamings taken back newest first: each run back in its place
// with its samples and a journal again, the experiment unsaved, the observer told.
TEST_F(ExperimentTest, UndoTakesBackDeletionsAndRenamingsNewestFirst) {
  folder = korva::testing::make_temp_folder("undo");
  Experiment experiment(folder);
  for (const char* name : {"Run 1", "Run 2", "Sweep 3"}) {
    experiment.grow(experiment.add(recorder::Run(name, {3})), [](recorder::Run& run) { add_samples(run, 7); });
  }
  experiment.save(home / "lesson.korvarec");
  experiment.observe(&told);
  EXPECT_FALSE(experiment.next_undo()) << "adding and saving are not taken back";
  EXPECT_FALSE(experiment.undo());

  experiment.rename(1, "RC charge");
  experiment.remove(0);  // "RC charge" is now at 0
  experiment.rename(1, "Sweep");
  experiment.remove(0);
  EXPECT_EQ(names_of(experiment), (std::vector<std::string>{"Sweep"}));
  EXPECT_EQ(journals_in(folder), 0u);
  told.take();

  struct Step {
    Experiment::Undoable::Kind kind;
    const char* name;
    std::size_t index;
    std::vector<std::string> after;
  };
  using Kind = Experiment::Undoable::Kind;
  const Step steps[] = {
      {Kind::Remove, "RC charge", 0, {"RC charge", "Sweep"}},
      {Kind::Rename, "Sweep 3", 1, {"RC charge", "Sweep 3"}},
      {Kind::Remove, "Run 1", 0, {"Run 1", "RC charge", "Sweep 3"}},
      {Kind::Rename, "Run 2", 1, {"Run 1", "Run 2", "Sweep 3"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const auto next = experiment.next_undo();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->kind, step.kind);
    EXPECT_EQ(next->name, step.name);
    EXPECT_EQ(experiment.undo(), step.index);
    EXPECT_EQ(names_of(experiment), step.after);
    EXPECT_EQ(told.take().back(), "runs");
    EXPECT_TRUE(experiment.dirty());
  }
  EXPECT_FALSE(experiment.next_undo());
  EXPECT_FALSE(experiment.undo());
  for (std::size_t i = 0; i < experiment.size(); ++i) {
    EXPECT_EQ(experiment.run(i).size(), 7u);
    EXPECT_EQ(int{experiment.run(i).count(6, Column(0))}, 6);
  }
  EXPECT_TRUE(experiment.journalled(0)) << "a run given back is unsaved again: journalled";
  EXPECT_EQ(journals_in(folder), 2u);
}

// A few steps are kept, the oldest forgotten first; opening a session forgets them all.
TEST_F(ExperimentTest, UndoKeepsAFewStepsAndForgetsThemOnOpen) {
  Experiment experiment(folder);
  experiment.add(recorder::Run("Run", {3}));
  for (std::size_t i = 1; i <= Experiment::kUndoSteps + 3; ++i) experiment.rename(0, "Run " + std::to_string(i));
  std::size_t taken = 0;
  while (experiment.undo()) ++taken;
  EXPECT_EQ(taken, Experiment::kUndoSteps);
  EXPECT_EQ(experiment.run(0).name(), "Run 3");

  experiment.save(home / "one.korvarec");
  experiment.remove(0);
  ASSERT_TRUE(experiment.next_undo());
  experiment.open(home / "one.korvarec");
  EXPECT_FALSE(experiment.next_undo());
  EXPECT_EQ(names_of(experiment), (std::vector<std::string>{"Run 3"}));

  // A step taken back after a save leaves the experiment unsaved, and says so.
  experiment.rename(0, "Renamed");
  experiment.save(home / "two.korvarec");
  ASSERT_FALSE(experiment.dirty());
  experiment.observe(&told);
  ASSERT_TRUE(experiment.undo());
  EXPECT_EQ(experiment.run(0).name(), "Run 3");
  EXPECT_TRUE(experiment.dirty());
  EXPECT_EQ(told.take(), (std::vector<std::string>{"dirty", "runs"}));
}

// A run added is stamped with the wall clock of its start, unless it has a start
// (a run taken back); what a lesson made is kept with the runs: setting it makes
// the experiment unsaved, a save and an open bring it back.
TEST_F(ExperimentTest, StartsAndALessonsWorkAreSavedAndOpened) {
  const fs::path file = home / "lesson.korvarec";
  Analyses lesson;
  lesson.fits = {{.fit = "line", .run = 1, .signal = 3, .against = {}, .range = std::pair(0.01, 0.03)}};
  lesson.columns = {{"I", "v / 1000", "A"}};
  lesson.annotations = {{.run = 0, .at = 0.02, .signal = "v", .text = "on"}};
  std::string first_start;
  {
    Experiment experiment(folder);
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    experiment.add(recorder::Run("Run 1", {3}));
    const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);
    recorder::Run kept("Run 2", {3});
    kept.set_started("2026-12-24T18:00:00.000+01:00");
    experiment.add(std::move(kept));
    first_start = experiment.run(0).started();
    const QDateTime stamped = QDateTime::fromString(QString::fromStdString(first_start), Qt::ISODateWithMs);
    EXPECT_TRUE(stamped.isValid() && stamped >= before && stamped <= after) << first_start;
    EXPECT_EQ(experiment.run(1).started(), "2026-12-24T18:00:00.000+01:00");

    experiment.save(file);
    experiment.observe(&told);
    experiment.set_analyses(experiment.analyses());
    EXPECT_FALSE(experiment.dirty()) << "the same analyses are no change";
    experiment.set_analyses(lesson);
    EXPECT_TRUE(experiment.dirty());
    EXPECT_EQ(told.take(), (std::vector<std::string>{"dirty"}));
    experiment.save(file);
  }
  Experiment opened(folder);
  opened.open(file);
  EXPECT_EQ(opened.analyses(), lesson);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened.run(0).started(), first_start);
  EXPECT_EQ(opened.run(1).started(), "2026-12-24T18:00:00.000+01:00");
}

// A run deleted takes its fits and annotations with it; those of the runs after
// it follow them down one place, still on the run they were made on.
TEST_F(ExperimentTest, ADeletedRunTakesItsFitsAndAnnotations) {
  Experiment experiment(folder);
  for (const char* name : {"A", "B", "C"}) experiment.add(recorder::Run(name, {3}));
  Analyses lesson;
  for (std::size_t run = 0; run < 3; ++run) {
    lesson.fits.push_back({.fit = "line", .run = run, .signal = 3, .against = {}, .range = {}});
    lesson.annotations.push_back({.run = run, .at = 1, .signal = "v", .text = experiment.run(run).name()});
  }
  lesson.columns = {{"I", "v / 1000", "A"}};
  experiment.set_analyses(lesson);
  experiment.remove(1);
  const Analyses& left = experiment.analyses();
  ASSERT_EQ(left.fits.size(), 2u);
  EXPECT_EQ(left.fits[0].run, 0u);
  EXPECT_EQ(left.fits[1].run, 1u);
  ASSERT_EQ(left.annotations.size(), 2u);
  for (const Annotation& a : left.annotations) EXPECT_EQ(experiment.run(a.run).name(), a.text);
  EXPECT_EQ(left.columns, lesson.columns) << "a column is of every run";
  experiment.remove(0);
  experiment.remove(0);
  EXPECT_TRUE(experiment.analyses().fits.empty());
  EXPECT_TRUE(experiment.analyses().annotations.empty());
}

// A deletion taken back gives the run its fits and annotations again, and those
// of the runs after it move up with them.
TEST_F(ExperimentTest, UndoGivesADeletedRunItsFitsAndAnnotationsBack) {
  Experiment experiment(korva::testing::make_temp_folder("undo-analyses"));
  for (const char* name : {"A", "B", "C"}) experiment.add(recorder::Run(name, {3}));
  Analyses lesson;
  for (std::size_t run = 0; run < 3; ++run) {
    lesson.fits.push_back({.fit = experiment.run(run).name(), .run = run, .signal = 3, .against = {}, .range = {}});
    lesson.annotations.push_back({.run = run, .at = 1, .signal = "v", .text = experiment.run(run).name()});
  }
  experiment.set_analyses(lesson);
  experiment.remove(1);
  experiment.remove(0);
  ASSERT_TRUE(experiment.undo());
  ASSERT_TRUE(experiment.undo());
  EXPECT_EQ(names_of(experiment), (std::vector<std::string>{"A", "B", "C"}));
  const Analyses& back = experiment.analyses();
  ASSERT_EQ(back.fits.size(), 3u);
  ASSERT_EQ(back.annotations.size(), 3u);
  for (const ShownFit& f : back.fits) EXPECT_EQ(experiment.run(f.run).name(), f.fit);
  for (const Annotation& a : back.annotations) EXPECT_EQ(experiment.run(a.run).name(), a.text);
}

}  // namespace
}  // namespace korva::recorder
