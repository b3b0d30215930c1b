// The board's bus between programs: forked processes, each with the board
// attached, taking and giving the bus as the virtual libio.so does for each
// operation.
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "sim_test_support.h"

namespace korva::sim::testing {
namespace {

// What the processes of a test share: how many holds each has had, and how many
// held the bus at once.
struct Shared {
  std::atomic<long> holds[3];
  std::atomic<int> holding;
  std::atomic<int> most_holding;
};

class BoardBus : public OwnBoard {
 protected:
  void SetUp() override {
    OwnBoard::SetUp();
    Board::attach(kBase);  // made before the children attach to it
    void* map = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    shared_ = new (map) Shared{};
  }
  void TearDown() override {
    for (pid_t child : children_) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    OwnBoard::TearDown();
  }

  // The holds of programs 1 and 2 so far.
  long others() const { return shared_->holds[1].load() + shared_->holds[2].load(); }

  // One operation's hold of `length`, counted, and checked to be the only one;
  // `others_at_take`, where given, gets others() as soon as the bus is taken, when
  // no other program can add to it.
  void hold(Board& b, int who, std::chrono::microseconds length, long* others_at_take = nullptr) {
    b.take_bus();
    if (others_at_take != nullptr) *others_at_take = others();
    const int now = shared_->holding.fetch_add(1) + 1;
    for (int most = shared_->most_holding.load(); now > most;) shared_->most_holding.compare_exchange_weak(most, now);
    // Held asleep, as a program waits for its port accesses: the processes of
    // the test do not crowd each other off the processor.
    const timespec span{0, static_cast<long>(std::chrono::nanoseconds(length).count())};
    nanosleep(&span, nullptr);
    shared_->holds[who].fetch_add(1);
    shared_->holding.fetch_sub(1);
    b.give_bus();
  }

  // A program that takes the bus and keeps it.
  pid_t holder_that_keeps_it() {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      // A SIGSEGV sent to it ends it as it ends any program, also where a
      // sanitizer's handler would report it instead.
      signal(SIGSEGV, SIG_DFL);
      Board b = Board::attach(kBase);
      b.take_bus();
      (void)!write(ready[1], "x", 1);
      for (;;) pause();
    }
    children_.push_back(child);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);
    return child;
  }

  // A program that wants the bus back to back for as long as it lives.
  void holder_at_full_speed(int who, std::chrono::microseconds length) {
    const pid_t child = fork();
    if (child == 0) {
      Board b = Board::attach(kBase);
      for (;;) hold(b, who, length);
    }
    children_.push_back(child);
  }

  Shared* shared_ = nullptr;
  std::vector<pid_t> children_;
};

TEST_F(BoardBus, AStoppedHolderIsNamedWithWhatToDo) {
  const pid_t holder = holder_that_keeps_it();
  ASSERT_EQ(kill(holder, SIGSTOP), 0);
  Board b = Board::attach(kBase);
  const std::string pid = std::to_string(holder);
  const std::string begins = "the bus of the virtual board " + board_name(kBase) + " is in use: process " + pid;
  try {
    b.take_bus();
    FAIL() << "took the bus that a stopped program holds";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), begins + " (sim_bus_test, stopped) began an operation on it and has not ended "
                                              "it for 2 seconds. Let it go on (kill -CONT " + pid + ") or end it (kill " +
                                              pid + "), then try again");
  }
  // Going on, it still holds the bus: a running holder is named as running.
  ASSERT_EQ(kill(holder, SIGCONT), 0);
  try {
    b.take_bus();
    FAIL() << "took the bus that another program holds";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), begins + " (sim_bus_test, running) began an operation on it and has not ended "
                                              "it for 2 seconds. Wait for it to finish or end it (kill " + pid +
                                              "), then try again");
  }
}

// Killed, or ended by a fault (SIGSEGV) in the middle of its operation.
TEST_F(BoardBus, AKilledHolderGivesTheBusUpAtOnce) {
  for (const int signal : {SIGKILL, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t holder = holder_that_keeps_it();
    ASSERT_EQ(kill(holder, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    children_.clear();
    Board b = Board::attach(kBase);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(b.take_bus());
    b.give_bus();
    EXPECT_NO_THROW(b.take_bus()) << "the bus is sound after its holder died";
    b.give_bus();
    // Not a speed target: taking it at once, not after the hold limit, is the point.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
  }
}

// korvasim reset in the middle of a program's operation: the program goes on to
// the new board at its next access while it still holds the old one's bus. The
// old board's memory must stay mapped as long as the program's list of held
// locks reaches into it, or the next lock it takes writes through that list into
// nothing (a damaged board's lock that cannot be given back leaves it the same).
TEST_F(BoardBus, AResetDuringAnOperationLeavesTheProgramSound) {
  Board b = Board::attach(kBase);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    b.take_bus();
    reset_board(kBase);
    b.set_input(Input::Light, 100);  // the program's next access: on the new board
    b.give_bus();
    b.take_bus();  // a lock taken while the old one is still listed as held
    b.give_bus();
    EXPECT_EQ(b.input_setting(Input::Light), 100);
  }
}

// Three programs wanting the bus back to back: it goes round in turn, so a
// program waits for at most the holder and the one already waiting before it.
// The others' holds are counted from just before this program asks until it has
// the bus. Before it joins the queue it checks the lock (reading /proc where the
// lock is held); on a busy machine, a sanitizer build among fifteen jobs, the
// count reached 9 in one round of ten, so it is judged on the usual round, the
// median. A lock that lets a program take the bus again ahead of those waiting
// keeps it from the bus for round after round.
TEST_F(BoardBus, ProgramsAtFullSpeedTakeTurns) {
  holder_at_full_speed(1, std::chrono::microseconds(20));
  holder_at_full_speed(2, std::chrono::microseconds(20));
  Board b = Board::attach(kBase);
  while (shared_->holds[1].load() == 0 || shared_->holds[2].load() == 0) sched_yield();
  constexpr int kRounds = 500;
  std::vector<long> waited;
  for (int round = 0; round < kRounds; ++round) {
    const long before = others();
    long at_take = 0;
    hold(b, 0, std::chrono::microseconds(20), &at_take);
    waited.push_back(at_take - before);
  }
  std::sort(waited.begin(), waited.end());
  EXPECT_LE(waited[kRounds / 2], 3) << "the others' holds while this program waited for the bus, in the usual "
                                       "round (in nine of ten: " << waited[kRounds * 9 / 10] << ", the most: "
                                    << waited.back() << ")";
  EXPECT_EQ(shared_->most_holding.load(), 1) << "two programs held the bus at once";
}

}  // namespace
}  // namespace korva::sim::testing
