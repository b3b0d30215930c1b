#include "korva/recorder/journal.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "korva/recorder/session.h"
#include "korva/testing/environment.h"
#include "korva/testing/held_syncs.h"

namespace korva::recorder {
namespace {

using Clock = std::chrono::steady_clock;

// The journal folder inside this test's own world, whatever the caller's XDG_STATE_HOME.
std::filesystem::path private_journal_folder() {
  const auto state = korva::testing::isolate() / "state";
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  return journal_folder();
}

Setup volts_and_light() {
  Setup setup;
  setup.inputs = {3, 1};
  setup.rate = 200;
  setup.quantities[3] = Quantity::of(Unit::Volts);
  setup.sweep.step = 9;
  setup.trigger = {.input = 1, .level = 200, .rising = false, .before = 5, .count = 50, .rate = 500, .timeout_s = 2};
  return setup;
}

recorder::Run started(recorder::Run run) {
  run.set_started("2027-01-05T08:30:12.345+01:00");
  return run;
}

// A recorder killed in the middle of a run: its journal gives back every sample
// taken up to half a second before its last one, exactly as taken, and nothing
// is offered while the recorder still lives.
TEST(Journal, ARunComesBackAfterTheRecorderIsKilled) {
  const auto folder = private_journal_folder();
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    Journal journal(folder, volts_and_light(), started(recorder::Run("Run 3", {3, 1})));
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 300; ++i) {
      const std::uint8_t counts[] = {static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(255 - i % 256)};
      journal.append(i * 0.005, counts);
      const double at = std::chrono::duration<double>(Clock::now() - start).count();
      if (::write(report[1], &at, sizeof at) != sizeof at) ::_exit(3);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::pause();  // no end, no flush: as good as a crash
    ::_exit(0);
  }
  ::close(report[1]);
  std::vector<double> appended;
  for (double at; appended.size() < 300 && ::read(report[0], &at, sizeof at) == sizeof at;) appended.push_back(at);
  ASSERT_EQ(appended.size(), 300u);
  EXPECT_TRUE(abandoned_journals(folder).empty()) << "the journal of a live recorder";
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(report[0]);

  const auto found = abandoned_journals(folder);
  ASSERT_EQ(found.size(), 1u);
  const recorder::Run& run = found[0].run;
  EXPECT_EQ(run.name(), "Run 3");
  EXPECT_EQ(run.signal_ids(), (std::vector<int>{3, 1}));
  EXPECT_EQ(found[0].setup.rate, 200);
  EXPECT_EQ(found[0].setup.quantities[3].unit, Unit::Volts);
  EXPECT_EQ(found[0].setup.sweep, volts_and_light().sweep);
  EXPECT_EQ(found[0].setup.trigger, volts_and_light().trigger);
  EXPECT_EQ(run.started(), "2027-01-05T08:30:12.345+01:00");
  std::size_t due = 0;  // the samples taken half a second or more before the last one
  while (due < appended.size() && appended[due] <= appended.back() - 0.5) ++due;
  EXPECT_GE(run.size(), due);
  ASSERT_LE(run.size(), 300u);
  for (std::size_t i = 0; i < run.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(run.time(i), i * 0.005);
    EXPECT_EQ(int{run.count(i, Column(0))}, static_cast<int>(i % 256));
    EXPECT_EQ(int{run.count(i, Column(1))}, static_cast<int>(255 - i % 256));
  }
  discard_journal(found[0].file);
  EXPECT_TRUE(abandoned_journals(folder).empty());
}

TEST(Journal, ALineCutShortIsLeftOutAndAFinishedRunLeavesNoJournal) {
  const auto folder = private_journal_folder();
  std::filesystem::path file;
  {
    Journal journal(folder, volts_and_light(), recorder::Run("cut", {3, 1}));
    const std::uint8_t counts[] = {10, 20};
    journal.append(0, counts);
    journal.append(0.5, counts);
    journal.flush();
    file = journal.path();
    std::ofstream(file, std::ios::app) << "1.0,3";  // the power went here
  }
  auto found = abandoned_journals(folder);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].run.size(), 2u);

  Journal finished(folder, volts_and_light(), recorder::Run("kept", {0}));
  const std::uint8_t one[] = {1};
  finished.append(0, one);
  const auto path = finished.path();
  finished.finish();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(abandoned_journals(folder).size(), 1u) << "only the cut one";
}

// A journal whose start was damaged gives its run back with the start unknown:
// a start that is not a moment would make the session it is saved into one
// that cannot be opened.
TEST(Journal, ADamagedStartComesBackUnknownAndTheRunIsKept) {
  const auto folder = private_journal_folder();
  std::filesystem::path file;
  {
    Journal journal(folder, volts_and_light(), started(recorder::Run("damaged", {3, 1})));
    const std::uint8_t counts[] = {10, 20};
    journal.append(0, counts);
    journal.append(0.5, counts);
    journal.flush();
    file = journal.path();
  }
  for (const char* damage : {"2027-13-05T08:30:12.345+01:00", "2027-01-05T08:30:12.345000000"}) {
    SCOPED_TRACE(damage);
    std::string text;
    {
      std::ifstream in(file);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto at = text.find("\"started\":\"");
    ASSERT_NE(at, std::string::npos);
    const auto value = at + 11, end = text.find('"', value);
    text.replace(value, end - value, damage);
    std::ofstream(file, std::ios::trunc) << text;
    const auto all = abandoned_journals(folder);
    const auto found = std::find_if(all.begin(), all.end(), [&](const Recovered& r) { return r.file == file; });
    ASSERT_NE(found, all.end());
    EXPECT_EQ(found->run.started(), "");
    EXPECT_EQ(found->run.size(), 2u);
    Session session;
    session.setup = found->setup;
    session.runs.push_back(found->run);
    EXPECT_NO_THROW(parse_session(session_bytes(session)));
  }
}

TEST(Journal, IsKeptOnlyInAFolderOthersCannotWriteIn) {
  korva::testing::isolate();
  // A folder others or the group may write, or a link to one's own folder (which
  // someone could point elsewhere), is refused, and nothing is written in it.
  struct Case {
    const char* what;
    mode_t mode;
    bool through_link;
  };
  const Case cases[] = {
      {"a folder anyone may write", 0777, false},
      {"a folder the group may write", 0770, false},
      {"a folder only the group may write", 0720, false},
      {"a link to a folder of one's own", 0700, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto folder = korva::testing::make_temp_folder("shared" + std::to_string(n++));
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    auto given = folder;
    if (c.through_link) {
      given = folder.string() + "-link";
      ASSERT_EQ(::symlink(folder.c_str(), given.c_str()), 0);
    }
    EXPECT_THROW({ Journal refused(given, volts_and_light(), recorder::Run("r", {0})); }, std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
  const auto fresh = korva::testing::make_temp_folder("state") / "korvalab" / "recorder";
  Journal journal(fresh, volts_and_light(), recorder::Run("r", {0}));
  struct stat st{};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700);
  ASSERT_EQ(::stat(journal.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  journal.finish();
}

std::uint8_t count_of(std::size_t sample, std::size_t input) {
  return static_cast<std::uint8_t>((sample * 7 + input * 50) % 256);
}

recorder::Run run_of(std::size_t samples) {
  recorder::Run run("held", {3, 1});
  for (std::size_t s = 0; s < samples; ++s) {
    const std::uint8_t counts[] = {count_of(s, 0), count_of(s, 1)};
    run.append(s * 0.001, counts);
  }
  return run;
}

// Every sample of the journal left in `folder` is there, exactly as given.
void expect_every_sample(const std::filesystem::path& folder, std::size_t samples) {
  const auto found = abandoned_journals(folder);
  ASSERT_EQ(found.size(), 1u);
  const recorder::Run& run = found[0].run;
  ASSERT_EQ(run.size(), samples);
  for (std::size_t s = 0; s < samples; ++s) {
    if (run.time(s) != s * 0.001 || run.count(s, Column(0)) != count_of(s, 0) || run.count(s, Column(1)) != count_of(s, 1)) {
      ADD_FAILURE() << "sample " << s << " differs";
      return;
    }
  }
}

// The journal's thread writes and syncs: while the disk holds a sync, the caller
// starts the journal, hands it thousands of samples (more than wake the thread
// at once) and asks for the end of the run to be synced, and returns each time.
// Once the disk lets go, the journal's end puts every sample on it, those given
// while the sync was held too.
TEST(Journal, TheCallerNeverWaitsForTheDisk) {
  korva::testing::isolate();
  const auto folder = korva::testing::make_temp_folder("held");
  constexpr std::size_t kFirst = 100, kAll = 10'000;
  std::optional<Journal> journal;
  const recorder::Run run = run_of(kAll);
  {
    korva::testing::HeldSyncs held(folder);
    EXPECT_TRUE(held.returns_while_held([&] {
      journal.emplace(folder, volts_and_light(), run_of(kFirst));
      ASSERT_TRUE(held.wait_until_holding());
      journal->append_from(run, kFirst);
      journal->flush_soon();
      journal->flush_if_due();
    }));
  }
  journal.reset();
  expect_every_sample(folder, kAll);
}

// Finishing a journal removes its file at once, so no recovery offers the run
// again, and does not wait for the sync the disk holds: the thread ends after it.
TEST(Journal, AFinishedJournalIsGoneAtOnceWithoutWaitingForTheDisk) {
  korva::testing::isolate();
  const auto folder = korva::testing::make_temp_folder("held, finished");
  Journal journal(folder, volts_and_light(), run_of(50));
  {
    korva::testing::HeldSyncs held(folder);
    const std::uint8_t counts[] = {1, 2};
    journal.append(1.0, counts);
    journal.flush_soon();
    ASSERT_TRUE(held.wait_until_holding());
    EXPECT_TRUE(held.returns_while_held([&] {
      journal.finish();
      EXPECT_FALSE(std::filesystem::exists(journal.path()));
      EXPECT_TRUE(abandoned_journals(folder).empty());
      EXPECT_FALSE(journal.ended()) << "its thread is still in the held sync";
    }));
  }
  for (int i = 0; i < 1000 && !journal.ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(journal.ended());
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace korva::recorder
