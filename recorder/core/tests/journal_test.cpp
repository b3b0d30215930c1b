#include "korva/recorder/journal.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "korva/testing/environment.h"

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
  return setup;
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
    Journal journal(folder, volts_and_light(), recorder::Run("Run 3", {3, 1}));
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

}  // namespace
}  // namespace korva::recorder
