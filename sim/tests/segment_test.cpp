// The board's shared memory: a program takes only its own private board, and a
// board it cannot take is made anew by reset where the user may do so.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "board_state.h"
#include "korva/sim/board.h"
#include "korva/testing/board_memory.h"
#include "sim_test_support.h"

namespace fs = std::filesystem;

namespace korva::sim::testing {
namespace {

constexpr uid_t kNobody = 65534;

class Segment : public OwnBoard {
 protected:
  void TearDown() override {
    // Boards of the users the cases ran as.
    for (uid_t uid : {getuid(), kNobody}) unlink(path_for(uid).c_str());
    OwnBoard::TearDown();
  }
  // The board's object for user `uid`, as /dev/shm shows it.
  std::string path_for(uid_t uid) const {
    return "/dev/shm/korvasim-" + std::to_string(uid) + "-" + instance_ + "-" + std::to_string(kBase);
  }
};

// Runs `body` in a child process as user `uid` (dropping to it from root when it
// is not the test's own), and gives back what the body said.
std::string as_user(uid_t uid, const std::function<std::string()>& body) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    std::string said;
    if (uid != geteuid() && (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 ||
                             setresuid(uid, uid, uid) != 0)) {
      said = "cannot become uid " + std::to_string(uid);
    } else {
      try {
        said = body();
      } catch (const std::exception& e) {
        said = std::string("thrown: ") + e.what();
      }
    }
    if (write(pipe_fds[1], said.data(), said.size()) < 0) _exit(3);
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string said;
  char buf[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) said += " [ended by signal " + std::to_string(WTERMSIG(status)) + "]";
  return said;
}

// What a program of the user finds: attach, and what the error says.
std::string try_attach() {
  try {
    Board::attach(kBase);
    return "attached";
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::string describe(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "gone";
  char text[96];
  std::snprintf(text, sizeof text, "%s %04o uid %u size %lld", S_ISREG(st.st_mode) ? "file" : "other",
                static_cast<unsigned>(st.st_mode & 07777), static_cast<unsigned>(st.st_uid),
                static_cast<long long>(st.st_size));
  return text;
}

// An object of `size` bytes and `mode` at `path`, owned by `owner`.
void plant(const std::string& path, mode_t mode, off_t size, uid_t owner) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(ftruncate(fd, size), 0);
  ASSERT_EQ(fchmod(fd, mode), 0);
  ASSERT_EQ(fchown(fd, owner, static_cast<gid_t>(-1)), 0);
  close(fd);
}

TEST_F(Segment, OnlyOnesOwnPrivateBoardIsTakenAndResetRemakesWhatTheUserMayRemove) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's object and running as another user need root";
  const std::string target = (fs::temp_directory_path() / (instance_ + "-target")).string();
  struct Case {
    const char* what;
    uid_t victim;                      // the user whose program attaches
    std::function<void(const std::string&)> plant;  // at the victim's board name
    std::string says;                  // in the attach error
    std::string owner;                 // named in it
    bool mended;                       // reset may remove it and make the board anew
  };
  const auto size = static_cast<off_t>(sizeof(BoardState));
  const std::vector<Case> cases = {
      {"another user's board, open to all", kNobody, [&](const std::string& p) { plant(p, 0666, size, 0); },
       "is not yours: another user made it. A program takes only a board of its own, and you cannot remove another "
       "user's: root must remove it with 'rm " + path_for(kNobody) +
           "', then start the program again",
       "owned by user root, uid 0", false},
      {"another user's private board", kNobody, [&](const std::string& p) { plant(p, 0600, size, 0); },
       "is not yours", "owned by user root, uid 0", false},
      {"another user's board, found by root", 0, [&](const std::string& p) { plant(p, 0666, size, kNobody); },
       "is not yours", "owned by user nobody, uid 65534", true},
      {"a symbolic link to a file of one's own", 0,
       [&](const std::string& p) {
         std::ofstream(target) << "not a board";
         ASSERT_EQ(symlink(target.c_str(), p.c_str()), 0);
       },
       "is a symbolic link, not a board; run 'korvasim --port 888 reset' to make it anew", "owned by you", true},
      {"one's own board open to others", 0, [&](const std::string& p) { plant(p, 0644, size, 0); },
       "has permissions 0644, which let other users read or change it", "owned by you", true},
      {"one's own board its group may read", 0, [&](const std::string& p) { plant(p, 0640, size, 0); },
       "has permissions 0640, which let other users read or change it", "owned by you", true},
      {"one's own board its group may change", 0, [&](const std::string& p) { plant(p, 0660, size, 0); },
       "has permissions 0660, which let other users read or change it", "owned by you", true},
      {"one's own board of another layout", 0, [&](const std::string& p) { plant(p, 0600, 4096, 0); },
       "holds 4096 bytes, not the " + std::to_string(sizeof(BoardState)) + " of this version's board", "owned by you",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = path_for(c.victim);
    c.plant(path);
    const std::string planted = describe(path);
    const std::string said = as_user(c.victim, [] {
      std::string out = try_attach() + "\n";
      try {
        const auto why = reset_board(kBase);
        out += "reset: " + why.value_or("in place") + "\n";
        out += try_attach() + "\n";
      } catch (const std::exception& e) {
        out += std::string("reset refused: ") + e.what() + "\n";
      }
      return out;
    });
    EXPECT_NE(said.find("the virtual board " + path + ", " + c.owner), std::string::npos) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(said.rfind("attached", 0), std::string::npos) << said;
    if (c.mended) {
      EXPECT_NE(said.find("reset: the old one "), std::string::npos) << said;
      EXPECT_NE(said.find("\nattached\n"), std::string::npos) << said;
      EXPECT_EQ(describe(path), "file 0600 uid " + std::to_string(c.victim) + " size " + std::to_string(size));
    } else {
      EXPECT_NE(said.find("reset refused: the virtual board " + path), std::string::npos) << said;
      EXPECT_EQ(describe(path), planted) << "another user's object stays as it was";
    }
    unlink(path.c_str());
  }
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a board") << "the link's target untouched";
  fs::remove(target);
}

// /dev/shm without room for the board (a small tmpfs in a mount namespace of the
// child's own): attaching says so, instead of a SIGBUS at the first page touched.
TEST_F(Segment, AFullDevShmIsAClearErrorAndLeavesNoHalfMadeBoard) {
  const std::string said = as_user(geteuid(), [] {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/dev/shm", "tmpfs", 0, "size=64k") != 0) {
      return std::string("no namespace");
    }
    std::string out = try_attach();
    return out + "\n" + (access(("/dev/shm" + board_name(kBase)).c_str(), F_OK) == 0 ? "left" : "removed");
  });
  if (said == "no namespace") GTEST_SKIP() << "mounting a small /dev/shm needs root (CAP_SYS_ADMIN)";
  EXPECT_NE(said.find("cannot make the virtual board /dev/shm" + board_name(kBase) + ": /dev/shm has no room for its "),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
  EXPECT_NE(said.find("\nremoved"), std::string::npos) << said;
}

// Bytes no program of the board writes, as damage or a program killed half-way
// through an update leaves them: every reading of the board is defined, says
// what the model does with it, and the bus comes back to a clean scan.
TEST_F(Segment, DamagedMemoryReadsAsTheModelRunsItAndTheBusRecovers) {
  Board b = Board::attach(kBase);
  BoardState* map = ::korva::testing::map_board(kBase);
  ASSERT_NE(map, nullptr);
  BoardState& s = *map;
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"every flag 0x55",
       [&] {
         for (Flag* f : {&s.pc_sda, &s.pc_scl, &s.sda, &s.scl, &s.sda_held_low, &s.chip[1].absent,
                         &s.chip[1].pulls_sda, &s.chip[0].reading, &s.chip[0].master_ack})
           *f = 0x55;
         s.line_log[s.accesses % Board::kLineLogSize] = {0x55, 0xAA};
         ++s.accesses;
       },
       [&] {
         EXPECT_TRUE(b.sda_held_low());
         EXPECT_TRUE(b.absent(1));
         EXPECT_FALSE(b.converter_pulls_sda(1)) << "an absent converter pulls nothing";
         const BusLines logged = b.line_log(s.accesses - 1).lines.at(0);
         EXPECT_TRUE(logged.sda && logged.scl);
         EXPECT_EQ(b.port_in(kBase + 1) & 0x80, b.sda() ? 0 : 0x80);
       }},
      {"protocol counters beyond their range",
       [&] {
         s.chip[0].phase = static_cast<Phase>(0x37);
         s.chip[0].bits = 200;
         s.chip[1].phase = Phase::Send;
         s.chip[1].bits = 255;
         s.chip[0].channel = 255;
       },
       [] {}},
      {"waveforms the model does not know",
       [&] {
         s.input[0].kind = 0x7FFFFFFF;
         s.input[0].period_s = nan;
         s.input[1].kind = static_cast<std::int32_t>(WaveKind::Ramp);
         s.input[1].period_s = -1;
         s.input[1].amplitude = inf;
       },
       [&] {
         EXPECT_EQ(b.waveform(Input::Temp).kind, WaveKind::Constant);
         EXPECT_EQ(b.input_now(Input::Temp), b.input_setting(Input::Temp));
         const Waveform light = b.waveform(Input::Light);
         EXPECT_EQ(light.kind, WaveKind::Ramp);
         EXPECT_EQ(light.period_s, 1e-6);
         EXPECT_EQ(light.amplitude, 0.0);
         EXPECT_EQ(b.input_now(Input::Light), b.input_setting(Input::Light));
       }},
      {"a line log counted to its end",
       [&] { s.accesses = ~std::uint64_t{0} - 3; },
       [&] {
         const Board::LineLog log = b.line_log(0);
         EXPECT_EQ(log.lines.size(), Board::kLineLogSize);
         EXPECT_EQ(log.first, ~std::uint64_t{0} - 3 - Board::kLineLogSize);
       }},
  };
  LineMaster m(b);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    b.reset();
    c.damage();
    c.check();
    // A few accesses on the damaged state, then the recovery a driver makes.
    m.scl(1);
    m.sda(0);
    m.read_byte();
    b.set_sda_held_low(false);
    b.set_absent(1, false);
    for (int i = 0; i < 9; ++i) m.bit(1);
    m.stop();
    for (int i = 0; i < kInputCount; ++i) b.set_input(static_cast<Input>(i), static_cast<std::uint8_t>(10 + i));
    EXPECT_EQ(m.write(0x90, {0x44}), (std::vector<bool>{true, true}));
    const std::vector<std::uint8_t> got = m.read(0x91, 5);
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + 1, got.end()), (std::vector<std::uint8_t>{10, 11, 12, 13}));
  }
  munmap(map, sizeof(BoardState));
}

}  // namespace
}  // namespace korva::sim::testing
