// The session on the virtual board: what its listeners are told and when, its
// stop from another thread wherever the session is, its wait and its end; and
// the software trigger as a unit of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "korva/automation/runtime_error.h"
#include "korva/capture/session.h"
#include "korva/capture/trigger.h"
#include "korva/sim/board.h"
#include "korva/testing/environment.h"

namespace korva::capture {
namespace {

namespace ka = korva::automation;
using sim::Board;
using SimInput = sim::Input;
using Clock = std::chrono::steady_clock;

constexpr int kTemp = 0, kLight = 1, kV = 3, kExt1 = 4, kExt2 = 5;

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korva::testing::isolate();
    board_ = std::make_unique<Board>(Board::attach(888));
  }
  Board& board() { return *board_; }
  std::unique_ptr<Board> board_;
};

// Writes down everything a session tells, and on which thread.
struct Journal : Listener {
  void started(const Session& s) override {
    events.push_back("started");
    kind = s.kind();
    thread = std::this_thread::get_id();
  }
  void block(const Block& b) override {
    events.push_back("block");
    EXPECT_EQ(b.first, samples) << "blocks follow one another";
    EXPECT_EQ(b.t.size(), b.samples);
    EXPECT_EQ(b.counts.size(), b.samples * b.inputs);
    t.insert(t.end(), b.t.begin(), b.t.end());
    counts.insert(counts.end(), b.counts.begin(), b.counts.end());
    set.insert(set.end(), b.set.begin(), b.set.end());
    samples += b.samples;
    if (throw_at_block && samples >= *throw_at_block) throw std::runtime_error("the listener's own failure");
  }
  void ended(const Summary& s, const std::exception_ptr& e) override {
    events.push_back("ended");
    summary = s;
    error = e;
  }
  std::vector<std::string> events;
  Session::Kind kind{};
  std::thread::id thread;
  std::vector<double> t;
  std::vector<std::uint8_t> counts, set;
  std::uint64_t samples = 0;
  Summary summary;
  std::exception_ptr error;
  std::optional<std::uint64_t> throw_at_block;
};

// Each kind of session tells its listeners the same story: started, its
// blocks, ended; on a thread of its own; and does what it was made for.
TEST_F(SessionTest, EachKindOfSessionTellsItsListenersStartBlocksAndEnd) {
  board().set_input(SimInput::Temp, 61);
  board().set_input(SimInput::V, 144);
  board().set_input(SimInput::Ext2, 199);
  board().wire(SimInput::Ext1, {0, 0.0});

  struct Case {
    const char* what;
    std::function<std::unique_ptr<Session>()> make;
    Session::Kind kind;
    std::uint64_t samples;
    std::vector<std::uint8_t> first_counts;  // the first sample's
    std::vector<std::uint8_t> set;
  };
  const Case cases[] = {
      {"a held capture", [] { return std::make_unique<Session>(Settings{.inputs = {kV}, .count = 1000}); },
       Session::Kind::Capture, 1000, {144}, {}},
      {"a paced capture of two chips",
       [] { return std::make_unique<Session>(Settings{.inputs = {kExt2, kTemp}, .rate = 500, .count = 30}); },
       Session::Kind::Capture, 30, {199, 61}, {}},
      {"a sweep of out1 wired to ext1",
       [] {
         return std::make_unique<Session>(
             SweepSettings{.output = 0, .values = {10, 200, 30}, .settle_s = 0.001, .inputs = {kExt1, kV}});
       },
       Session::Kind::Sweep, 3, {10, 144}, {10, 200, 30}},
      {"a scan", [] { return std::make_unique<Session>(ScanSettings{.inputs = {kV, kExt2, kTemp}}); },
       Session::Kind::Scan, 1, {144, 199, 61}, {}},
      {"an output write", [] { return std::make_unique<Session>(WriteSettings{.outputs = {{0, 77}, {1, 88}}}); },
       Session::Kind::Write, 0, {}, {}},
  };
  for (const Case& c : cases) {
    Journal journal, second;
    const auto session = c.make();
    session->add(journal);
    session->add(second);
    EXPECT_FALSE(session->wait(0.0)) << c.what << ": not started, not ended";
    session->start();
    ASSERT_TRUE(session->wait(10.0)) << c.what;
    ASSERT_FALSE(session->error()) << c.what;
    EXPECT_EQ(journal.events.front(), "started") << c.what;
    EXPECT_EQ(journal.events.back(), "ended") << c.what;
    EXPECT_EQ(journal.events, second.events) << c.what << ": every listener is told the same";
    EXPECT_EQ(std::count(journal.events.begin(), journal.events.end(), "ended"), 1) << c.what;
    EXPECT_EQ(journal.kind, c.kind) << c.what;
    EXPECT_NE(journal.thread, std::this_thread::get_id()) << c.what << ": on the session's own thread";
    EXPECT_EQ(journal.samples, c.samples) << c.what;
    EXPECT_EQ(journal.summary.samples, c.samples) << c.what;
    EXPECT_EQ(session->summary().samples, c.samples) << c.what;
    EXPECT_FALSE(journal.summary.stopped) << c.what;
    if (c.kind == Session::Kind::Capture) {
      // Time 0 on the monotonic clock, after the grid's start where there is a grid.
      EXPECT_GT(journal.summary.origin_ns, 0) << c.what;
      EXPECT_LE(journal.summary.grid_ns, journal.summary.origin_ns) << c.what;
    }
    EXPECT_EQ(journal.set, c.set) << c.what;
    EXPECT_TRUE(std::is_sorted(journal.t.begin(), journal.t.end())) << c.what;
    ASSERT_GE(journal.counts.size(), c.first_counts.size()) << c.what;
    EXPECT_EQ(std::vector<std::uint8_t>(journal.counts.begin(),
                                        journal.counts.begin() + static_cast<std::ptrdiff_t>(c.first_counts.size())),
              c.first_counts)
        << c.what;
  }
  EXPECT_EQ(board().output(0), 77) << "the write's outputs";
  EXPECT_EQ(board().output(1), 88);
}

// Every check is made when the session is made, before any bus access: a
// board whose converters do not answer is never reached.
TEST_F(SessionTest, SettingsAreCheckedWhenTheSessionIsMade) {
  board().set_absent(0, true);
  struct Case {
    const char* what;
    std::function<void()> make;
    int error;
  };
  const Case cases[] = {
      {"a capture block larger than one read", [] { Session s(Settings{.inputs = {kV, kTemp}, .block = 3000}); },
       ka::err::InvalidProcedureCall},
      {"a capture on port 0x300", [] { Session s(Settings{.port = 0x300, .inputs = {kV}}); },
       ka::err::InvalidPropertyValue},
      {"a sweep's negative settle time",
       [] { Session s(SweepSettings{.values = {1}, .settle_s = -1, .inputs = {kV}}); }, ka::err::InvalidProcedureCall},
      {"a sweep of out3", [] { Session s(SweepSettings{.output = 2, .values = {1}, .inputs = {kV}}); },
       ka::err::InvalidProcedureCall},
      {"a scan of nothing", [] { Session s(ScanSettings{}); }, ka::err::InvalidProcedureCall},
      {"a scan of input 8", [] { Session s(ScanSettings{.inputs = {8}}); }, ka::err::InvalidProcedureCall},
      {"a write of out3", [] { Session s(WriteSettings{.outputs = {{2, 0}}}); }, ka::err::InvalidProcedureCall},
  };
  for (const Case& c : cases) {
    try {
      c.make();
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const ka::RuntimeError& e) {
      EXPECT_EQ(e.number(), c.error) << c.what;
    }
  }
  Session late(ScanSettings{.inputs = {kV}});
  Journal journal;
  late.start();
  EXPECT_THROW(late.add(journal), std::logic_error) << "a listener after the start";
  EXPECT_THROW(late.start(), std::logic_error) << "a second start";
  ASSERT_TRUE(late.wait(10.0));
  EXPECT_TRUE(late.summary().no_answer) << "the absent chip is met only by the running session";
}

// stop() from another thread ends a session wherever it waits: a held capture
// without an end, a paced capture between grid points a minute apart, a sweep
// in a settle time of a minute, a capture whose trigger never comes. None of
// them would end by itself within the time the test waits.
TEST_F(SessionTest, AStopFromAnotherThreadEndsASessionWhereverItWaits) {
  board().set_input(SimInput::V, 100);
  struct Case {
    const char* what;
    std::function<std::unique_ptr<Session>()> make;
  };
  const Case cases[] = {
      {"a held capture without an end", [] { return std::make_unique<Session>(Settings{.inputs = {kV}}); }},
      {"a paced capture at one sample a minute",
       [] { return std::make_unique<Session>(Settings{.inputs = {kV}, .rate = 1.0 / 60}); }},
      {"a sweep in its settle time",
       [] { return std::make_unique<Session>(SweepSettings{.values = {1, 2}, .settle_s = 60, .inputs = {kV}}); }},
      {"a trigger that never comes",
       [] {
         return std::make_unique<Session>(
             Settings{.inputs = {kV}, .rate = 1000, .trigger = Trigger{kV, 200, Edge::Rising, 10, 0.0}});
       }},
  };
  for (const Case& c : cases) {
    Journal journal;
    const auto session = c.make();
    session->add(journal);
    session->start();
    EXPECT_FALSE(session->wait(0.2)) << c.what << ": ended by itself";
    std::thread([&] { session->stop(); }).join();
    ASSERT_TRUE(session->wait(5.0)) << c.what << ": not ended by the stop";
    EXPECT_TRUE(session->summary().stopped) << c.what;
    EXPECT_FALSE(session->error()) << c.what;
    EXPECT_EQ(journal.events.back(), "ended") << c.what;
  }
}

// A listener that fails ends the session with its error, which every listener
// is told at the end; a session destroyed while it runs stops and is joined.
TEST_F(SessionTest, AListenersFailureEndsTheSessionAndTheDestructorStopsAndJoins) {
  Journal failing, other;
  failing.throw_at_block = 1;
  {
    Session session(Settings{.inputs = {kV}});
    session.add(failing);
    session.add(other);
    session.start();
    ASSERT_TRUE(session.wait(10.0));
    ASSERT_TRUE(session.error());
    EXPECT_THROW(session.rethrow_error(), std::runtime_error);
  }
  EXPECT_EQ(failing.events, (std::vector<std::string>{"started", "block", "ended"}));
  EXPECT_EQ(other.events, (std::vector<std::string>{"started", "ended"})) << "the failing block goes no further";
  EXPECT_TRUE(other.error);

  Journal forever;
  {
    Session session(Settings{.inputs = {kV}, .rate = 100});
    session.add(forever);
    session.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(forever.events.back(), "ended") << "the destructor stopped the session and waited for its end";
  EXPECT_TRUE(forever.summary.stopped);

  Journal never;
  {
    Session session(Settings{.inputs = {kV}});
    session.add(never);
  }
  EXPECT_TRUE(never.events.empty()) << "a session never started tells nothing";
}

// The trigger alone, fed runs of samples of two inputs (the trigger's the
// second): where it finds its sample, and what it keeps before it.
TEST(SoftTrigger, FindsItsSampleAcrossRunsAndKeepsThoseBeforeItOldestFirst) {
  struct Case {
    const char* what;
    Edge edge;
    std::size_t pre;
    std::vector<std::vector<std::uint8_t>> runs;  // the trigger input's counts, run by run
    std::size_t run, offset;                      // where the trigger sample lies
    std::vector<std::uint8_t> kept;               // the trigger input's counts flushed
  };
  const Case cases[] = {
      {"rising, in the first run", Edge::Rising, 2, {{10, 20, 30, 60, 70}}, 0, 3, {20, 30}},
      {"rising, across two runs", Edge::Rising, 3, {{10, 20}, {30, 60, 70}}, 1, 1, {10, 20, 30}},
      {"a crossing before the ring is full is not the trigger", Edge::Rising, 3, {{10, 60, 10, 20}, {60}}, 1, 0,
       {60, 10, 20}},
      {"falling", Edge::Falling, 1, {{90, 80}, {60, 40}}, 1, 1, {60}},
      {"at the level counts as past it", Edge::Rising, 0, {{49, 50}}, 0, 1, {}},
      {"the first sample is never the trigger", Edge::Rising, 0, {{60}, {60, 40, 50}}, 1, 2, {}},
  };
  for (const Case& c : cases) {
    SoftTrigger trigger(Trigger{.input = kV, .level = 50, .edge = c.edge, .pre = c.pre}, 2, 1);
    std::int64_t time = 0;
    std::optional<std::size_t> at;
    std::size_t run = 0;
    for (; run < c.runs.size(); ++run) {
      std::vector<std::uint8_t> counts;
      std::vector<std::int64_t> t;
      for (std::uint8_t v : c.runs[run]) {
        counts.push_back(static_cast<std::uint8_t>(time));  // the other input: the sample's number
        counts.push_back(v);
        t.push_back(time++);
      }
      at = trigger.check(counts.data(), t.data(), nullptr, c.runs[run].size());
      if (at) break;
    }
    ASSERT_TRUE(at) << c.what;
    EXPECT_EQ(run, c.run) << c.what;
    EXPECT_EQ(*at, c.offset) << c.what;
    EXPECT_TRUE(trigger.triggered()) << c.what;
    std::vector<std::uint8_t> kept;
    std::int64_t last = -1;
    trigger.flush([&](std::int64_t t, std::uint64_t, const std::uint8_t* counts) {
      kept.push_back(counts[1]);
      EXPECT_EQ(counts[0], static_cast<std::uint8_t>(t)) << c.what << ": a sample's counts stay with its time";
      EXPECT_GT(t, last) << c.what << ": oldest first";
      last = t;
    });
    EXPECT_EQ(kept, c.kept) << c.what;
    EXPECT_EQ(trigger.held(), 0u) << c.what << ": flushed";
  }
}

}  // namespace
}  // namespace korva::capture
