// Any traffic in any order, from one program or several at once: the board never
// crashes, never hangs, keeps its invariants and answers a clean scan afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <vector>

#include "board_state.h"
#include "korva/sim/board.h"
#include "sim_test_support.h"

namespace korva::sim::testing {
namespace {

class TrafficTest : public OwnBoard {
 protected:
  // After whatever went before: nine clocks with SDA released (a converter in
  // the middle of sending finishes its byte and takes the ninth as a NACK), a
  // stop, and a scan of chip 0 gives the conversion left from before (any
  // value) and then the four inputs.
  static void expect_clean_scan(Board& b) {
    LineMaster m(b);
    for (int i = 0; i < 9; ++i) m.bit(1);
    m.stop();
    m.write(0x90, {0x44});
    const auto got = m.read(0x91, 5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i + 1], b.input_setting(static_cast<Input>(i))) << i;
  }
};

// Random register writes and reads mixed with well-formed pieces of transfers
// (addresses of both chips and of nobody, bytes, acknowledges), checked at every
// access: status bit 7 shows the SDA line, and a converter changes what it drives
// on SDA only while SCL is low.
TEST_F(TrafficTest, RandomTrafficKeepsTheInvariants) {
  Board b = Board::attach(kBase);
  for (int i = 0; i < kInputCount; ++i) b.set_input(static_cast<Input>(i), static_cast<std::uint8_t>(30 * i + 7));
  b.set_waveform(Input::Ext2, Waveform{WaveKind::Noise, 1, 40});

  for (std::uint32_t seed : {1u, 2u, 3u, 0xC0FFEEu}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int violations = 0;

    // One access, then the invariants.
    auto access = [&](bool write, std::uint16_t offset, std::uint8_t value) {
      const bool pulls0 = b.converter_pulls_sda(0), pulls1 = b.converter_pulls_sda(1);
      BusLines after;
      std::uint8_t status = 0;
      if (write) {
        b.port_out(static_cast<std::uint16_t>(kBase + offset), value, &after);
      } else {
        status = b.port_in(static_cast<std::uint16_t>(kBase + offset), &after);
      }
      if (!write && offset == 1 && ((status & 0x80) != 0) != !after.sda) ++violations;
      const bool changed = pulls0 != b.converter_pulls_sda(0) || pulls1 != b.converter_pulls_sda(1);
      if (changed && after.scl) ++violations;
    };
    auto line = [&](std::uint8_t mask, int level) {
      const std::uint8_t r = b.port_in(kBase + 2);
      access(true, 2, static_cast<std::uint8_t>(level ? (r & ~mask) : (r | mask)));
    };
    auto bit = [&](int level) {
      line(0x01, level);
      line(0x02, 1);
      access(false, 1, 0);
      line(0x02, 0);
    };
    const std::uint8_t addresses[] = {0x90, 0x91, 0x92, 0x93, 0x94, 0x00, 0xFF};

    for (int step = 0; step < 20000; ++step) {
      switch (pick(8)) {
        case 0:
          access(true, static_cast<std::uint16_t>(pick(3)), static_cast<std::uint8_t>(rng()));
          break;
        case 1:
          access(false, static_cast<std::uint16_t>(pick(3)), 0);
          break;
        case 2:  // start
          line(0x01, 1); line(0x02, 1); line(0x01, 0); line(0x02, 0);
          break;
        case 3:  // stop
          line(0x01, 0); line(0x02, 1); line(0x01, 1);
          break;
        case 4: {  // an address byte
          const std::uint8_t a = addresses[pick(7)];
          for (int i = 7; i >= 0; --i) bit((a >> i) & 1);
          break;
        }
        case 5:  // a data byte
          for (int i = 7; i >= 0; --i) bit(pick(2));
          break;
        case 6:  // a ninth clock, released or low
          bit(pick(2));
          break;
        default:  // a line toggle on its own
          line(static_cast<std::uint8_t>(1 << pick(2)), pick(2));
          break;
      }
    }
    EXPECT_EQ(violations, 0);
    expect_clean_scan(b);
  }
}

// Two programs drive the same board at once. Their transfers garble each other,
// as on a real bus, but neither crashes and the board comes out of it sound.
TEST_F(TrafficTest, TwoProgramsAtOnceLeaveTheBoardSound) {
  Board b = Board::attach(kBase);
  b.set_input(Input::Temp, 201);
  std::vector<pid_t> children;
  for (int chip = 0; chip < 2; ++chip) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Board mine = Board::attach(kBase);
      LineMaster m(mine);
      for (int i = 0; i < 300; ++i) {
        m.write(static_cast<std::uint8_t>(0x90 + 2 * chip), {0x44});
        m.read(static_cast<std::uint8_t>(0x91 + 2 * chip), 5);
        m.write(static_cast<std::uint8_t>(0x90 + 2 * chip), {0x44, static_cast<std::uint8_t>(i)}, false);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  expect_clean_scan(b);
  EXPECT_EQ(b.input_setting(Input::Temp), 201);
}

// A program that dies holding the board's lock (killed mid-access) must not
// wedge the board for everybody else.
TEST_F(TrafficTest, AHolderThatDiesDoesNotWedgeTheBoard) {
  Board b = Board::attach(kBase);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int fd = shm_open(board_name(kBase).c_str(), O_RDWR, 0);
    void* map = mmap(nullptr, sizeof(BoardState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (fd < 0 || map == MAP_FAILED) _exit(3);
    pthread_mutex_lock(&static_cast<BoardState*>(map)->mutex);
    _exit(0);  // dies holding it
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  alarm(20);  // a wedged board hangs here: end the test rather than wait forever
  b.set_input(Input::R, 77);
  EXPECT_EQ(Board::attach(kBase).input_setting(Input::R), 77);
  expect_clean_scan(b);
  alarm(0);
}

}  // namespace
}  // namespace korva::sim::testing
