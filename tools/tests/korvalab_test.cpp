// korvalab as a user and a teacher meet it: which board a setting chooses, what
// the launcher then starts with which environment, and how bad input is refused.
// The launcher runs from a tree laid out as an installation, whose lab program
// and korvasim are scripts that print what they were given; the tests' build of
// it takes the lab's ports file from the tree's etc/korvalab/ports.
#include <gtest/gtest.h>
#include <sched.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "korva/testing/environment.h"
#include "korva/testing/unprivileged.h"
#include "run_program.h"

namespace fs = std::filesystem;
using korva::testing::run_program;

namespace {

void write_file(const fs::path& file, const std::string& text,
                fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
  fs::permissions(file, perms);
}

constexpr fs::perms kExecutable = fs::perms::owner_all;

fs::path ports_file(const fs::path& tree) { return tree / "etc/korvalab/ports"; }

// An installed tree with the launcher in bin/; `i2c_driver`: whether the I2C build
// of the driver is there.
fs::path make_tree(bool i2c_driver) {
  const fs::path tree = korva::testing::make_temp_folder("tree");
  fs::create_directories(tree / "bin");
  fs::copy_file(KORVA_KORVALAB_TESTING, tree / "bin/korvalab");
  setenv("KORVA_PARPORT_PORTS", ports_file(tree).c_str(), 1);
  const fs::path bin = tree / "bin";
  write_file(bin / KORVALAB_LABS_FROM_BIN / "light_meter",
             "#!/bin/sh\necho \"program $0\"\necho \"records $KORVALAB_RECORDS\"\n"
             "echo \"path $LD_LIBRARY_PATH\"\necho \"device $KORVA_I2C_DEVICE\"\n",
             kExecutable);
  write_file(bin / "korvasim", "#!/bin/sh\necho \"korvasim $*\"\n", kExecutable);
  write_file(bin / KORVALAB_LABS_FROM_BIN / "korvalab-box", "#!/bin/sh\necho \"box $1: $2\"\n", kExecutable);
  fs::create_directories(bin / KORVALAB_RECORDS_FROM_BIN / "ProgID");
  if (i2c_driver) write_file(bin / KORVALAB_I2C_FROM_BIN / "libKorva_i2c.so", "");
  return fs::weakly_canonical(tree);
}

TEST(Korvalab, TheBoardSettingChoosesWhatTheProgramRunsOn) {
  const fs::path root = korva::testing::isolate();
  const fs::path tree = make_tree(true);
  const fs::path bin = tree / "bin";
  const std::string program = fs::weakly_canonical(bin / KORVALAB_LABS_FROM_BIN / "light_meter").string();
  const std::string records = fs::weakly_canonical(bin / KORVALAB_RECORDS_FROM_BIN).string();
  const std::string i2c = fs::weakly_canonical(bin / KORVALAB_I2C_FROM_BIN).string();
  const std::string korvasim = "korvasim run ";
  const std::string direct = "program " + program + "\nrecords " + records + "\npath /earlier\ndevice \n";
  struct Case {
    const char* user;  // the user's setting file, or none
    const char* lab;   // the lab's, or none
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {nullptr, nullptr, {"light_meter"}, korvasim + "--panel -- " + program + "\n"},
      {nullptr, nullptr, {"--no-panel", "light_meter"}, korvasim + "-- " + program + "\n"},
      {nullptr, nullptr, {"light_meter", "--trace", "t.vcd"}, korvasim + "--panel --trace t.vcd -- " + program + "\n"},
      {nullptr, "hardware\n", {"light_meter"}, direct},
      {"virtual", "hardware\n", {"light_meter"}, korvasim + "--panel -- " + program + "\n"},
      {nullptr, "virtual\n", {"--hardware", "light_meter"}, direct},
      {"hardware", nullptr, {"--virtual", "--no-panel", "light_meter"}, korvasim + "-- " + program + "\n"},
      {"# this PC's own board\n\n  i2c   /dev/i2c-1  \n",
       "hardware\n",
       {"light_meter"},
       "program " + program + "\nrecords " + records + "\npath " + i2c + ":/earlier\ndevice /dev/i2c-1\n"},
  };
  const fs::path user = root / "config/korvalab/board", lab = root / "machine-config/korvalab/board";
  for (const Case& c : cases) {
    const std::string line = std::string(c.user ? c.user : "-") + " | " + (c.lab ? c.lab : "-") + " | " + c.args.back();
    if (!c.user && !c.lab && fs::exists("/etc/korvalab/board")) {
      std::cout << "[ SKIPPED  ] " << line << ": this machine's /etc/korvalab/board chooses the board, and "
                << "isolate() could not hide it\n";
      continue;
    }
    fs::remove(user);
    fs::remove(lab);
    if (c.user) write_file(user, c.user);
    if (c.lab) write_file(lab, c.lab);
    setenv("LD_LIBRARY_PATH", "/earlier", 1);
    const auto o = run_program(bin / "korvalab", c.args);
    unsetenv("LD_LIBRARY_PATH");
    EXPECT_EQ(o.status, 0) << line << "\n" << o.err;
    EXPECT_EQ(o.out, c.out) << line;
  }
}

// A board setting in /etc/korvalab, as a lab may have, is hidden from a test: the
// machine here gets one (in a mount namespace of a child process, over an /etc
// of its own) before the test's world is made.
TEST(Korvalab, TheMachinesOwnLabSettingIsNotSeenInATest) {
  // The /etc of its own is made in a folder that this process removes once the
  // child, and with it the mount namespace, has gone (the child's private
  // environment is made after it, and it removes that itself).
  std::string scratch = (fs::temp_directory_path() / "korva-etc-XXXXXX").string();
  ASSERT_NE(::mkdtemp(scratch.data()), nullptr);
  const std::string said = korva::testing::in_child_process([&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", scratch.c_str(), "tmpfs", 0, "size=64k") != 0)
      return "may not";
    const std::string upper = scratch + "/upper", work = scratch + "/work";
    const std::string layers = "lowerdir=/etc,upperdir=" + upper + ",workdir=" + work;
    if (::mkdir(upper.c_str(), 0755) != 0 || ::mkdir(work.c_str(), 0755) != 0 ||
        ::mount("overlay", "/etc", "overlay", 0, layers.c_str()) != 0)
      return "may not";
    write_file("/etc/korvalab/board", "hardware\n");
    korva::testing::isolate();
    if (fs::exists("/etc/korvalab/board")) return "the test sees /etc/korvalab/board";
    const fs::path bin = make_tree(false) / "bin";
    const auto o = run_program(bin / "korvalab", {"--no-panel", "light_meter"});
    return o.out.substr(0, o.out.find(' ')) + " " + std::to_string(o.status);
  });
  std::error_code ec;
  fs::remove_all(scratch, ec);
  EXPECT_FALSE(ec) << scratch << ": " << ec.message();
  if (said == "may not") GTEST_SKIP() << "no mount namespace with an /etc of its own here (needs root)";
  EXPECT_EQ(said, "korvasim 0") << "the default board is the virtual one";
}

// A bad command line or board setting names the value and the valid choices and
// exits 64, before anything runs; a missing part of the tree exits 1.
TEST(Korvalab, BadInputNamesTheValueAndTheChoices) {
  const fs::path root = korva::testing::isolate();
  const fs::path bin = make_tree(false) / "bin";
  const std::string choices = "virtual, hardware or i2c DEVICE (e.g. i2c /dev/i2c-1)";
  struct Case {
    const char* setting;  // the user's setting file, or none
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {nullptr, {"light_metre"}, 64, "no lab program named 'light_metre'; the programs are: board_test, volt_reader,"},
      {nullptr, {}, 64, "no program named; the programs are: board_test,"},
      {nullptr, {"light_meter", "light_chart"}, 64, "one program at a time, not 'light_chart' too"},
      {nullptr, {"--hardware", "--virtual", "light_meter"}, 64, "choose one"},
      {nullptr, {"--panel", "light_meter"}, 64, "--panel"},
      {nullptr, {"--hardware", "--trace", "t.vcd", "light_meter"}, 64, "--trace records the virtual board's lines"},
      {"usb\n", {"light_meter"}, 64, "board: 'usb' is not a board setting; the settings are " + choices},
      {"virtual hardware\n", {"light_meter"}, 64, "'virtual hardware' is not a board setting"},
      {"virtual\nhardware\n", {"light_meter"}, 64, "names more than one board ('virtual', 'hardware')"},
      {"# nothing yet\n\n", {"light_meter"}, 64, "names no board; write one line: " + choices},
      {"i2c\n", {"light_meter"}, 64, "'i2c' names no one adapter"},
      {"i2c /dev/i2c-1 /dev/i2c-2\n", {"light_meter"}, 64, "'i2c /dev/i2c-1 /dev/i2c-2' names no one adapter"},
      {"i2c /dev/../etc/passwd\n", {"light_meter"}, 64, "'/dev/../etc/passwd' is not an I2C adapter's device"},
      {"i2c i2c-1\n", {"light_meter"}, 64, "'i2c-1' is not an I2C adapter's device"},
      {"i2c /dev/i2c-1\n", {"--trace", "t.vcd", "light_meter"}, 64,
       "--trace records the virtual board's lines, and the board here is i2c /dev/i2c-1"},
      {"i2c /dev/i2c-1\n", {"light_meter"}, 1, "the I2C build of the bus driver is missing"},
  };
  const fs::path user = root / "config/korvalab/board";
  for (const Case& c : cases) {
    fs::remove(user);
    if (c.setting) write_file(user, c.setting);
    const auto o = run_program(bin / "korvalab", c.args);
    const std::string line = std::string(c.setting ? c.setting : "-") + " | " + (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(o.status, c.status) << line << "\n" << o.err;
    EXPECT_NE(o.err.find(c.err), std::string::npos) << line << "\n" << o.err;
    EXPECT_EQ(o.out, "") << line;
    if (c.setting && c.status == 64) {
      EXPECT_NE(o.err.find(user.string()), std::string::npos) << "names the file: " << o.err;
    }
  }
}

// A board setting file is read only as a short regular file: a named pipe does
// not hold the launcher up, a link to /dev/zero does not fill its memory, and
// what the file holds reaches the terminal only as printable text. A link to a
// setting is followed.
TEST(Korvalab, ASettingIsReadOnlyFromAShortRegularFile) {
  const fs::path root = korva::testing::isolate();
  const fs::path bin = make_tree(false) / "bin";
  const fs::path user = root / "config/korvalab/board";
  const fs::path elsewhere = root / "kept/board";
  write_file(elsewhere, "hardware\n");
  struct Case {
    const char* what;
    void (*make)(const fs::path& user, const fs::path& elsewhere);
    int status;
    std::string says;  // on standard output for status 0, else on standard error
  };
  const Case cases[] = {
      {"a named pipe", [](const fs::path& u, const fs::path&) { ASSERT_EQ(mkfifo(u.c_str(), 0600), 0); }, 64,
       "the board setting " + user.string() + " is a named pipe, not a file"},
      {"a link to /dev/zero", [](const fs::path& u, const fs::path&) { fs::create_symlink("/dev/zero", u); }, 64,
       "the board setting " + user.string() + " is a device, not a file"},
      {"longer than a setting could be",
       [](const fs::path& u, const fs::path&) { write_file(u, "virtual\n#" + std::string(5000, ' ') + "\n"); }, 64,
       "the board setting " + user.string() + " is too long"},
      {"escape bytes in the setting", [](const fs::path& u, const fs::path&) { write_file(u, "\x1b]0;owned\x07\n"); },
       64, "'\\x1B]0;owned\\x07' is not a board setting"},
      {"a link to a setting kept elsewhere", [](const fs::path& u, const fs::path& e) { fs::create_symlink(e, u); }, 0,
       "hardware (set in " + user.string() + ")\n"},
  };
  alarm(60);  // a setting that holds the launcher up ends the test here
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(user.parent_path());
    fs::remove(user);
    c.make(user, elsewhere);
    const auto o = run_program(bin / "korvalab", {"--board"});
    EXPECT_EQ(o.status, c.status) << o.err;
    if (c.status == 0) {
      EXPECT_EQ(o.out, c.says);
    } else {
      EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
      EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << "a raw escape reached the terminal";
    }
  }
  alarm(0);
}

// Started from the menu (--menu) on a desktop, an error that keeps the program from
// starting is shown in the launcher's box too, titled with the program; from a
// shell, or with no display, it is said on standard error only.
TEST(Korvalab, FromTheMenuAnErrorIsShownInABoxToo) {
  const fs::path root = korva::testing::isolate();
  const fs::path bin = make_tree(false) / "bin";
  const fs::path user = root / "config/korvalab/board";
  const std::string mistyped = user.string() + ": 'Hardware' is not a board setting";
  struct Case {
    const char* setting;
    const char* display;  // DISPLAY
    std::vector<std::string> args;
    int status;
    std::string box;  // the start of what the box shows, or "" for no box
  } cases[] = {
      {"Hardware", ":0", {"--menu", "light_meter"}, 64, "box light_meter: " + mistyped},
      {"Hardware", ":0", {"light_meter"}, 64, ""},
      {"Hardware", nullptr, {"--menu", "light_meter"}, 64, ""},
      {"i2c /dev/i2c-1", ":0", {"--menu", "light_meter"}, 1, "box light_meter: the I2C build of the bus driver is missing"},
      {nullptr, ":0", {"--menu", "light_metre"}, 64, "box light_metre: no lab program named 'light_metre'"},
      {nullptr, ":0", {"light_meter", "--menu", "--bogus"}, 64, "box Korvalab: unknown option"},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    fs::remove(user, ec);
    if (c.setting) write_file(user, c.setting);
    if (c.display)
      setenv("DISPLAY", c.display, 1);
    else
      unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const auto o = run_program(bin / "korvalab", c.args);
    const std::string line = std::string(c.setting ? c.setting : "-") + " | " + c.args.front() + " " + c.args.back();
    EXPECT_EQ(o.status, c.status) << line << "\n" << o.err;
    EXPECT_EQ(o.out.substr(0, c.box.size()), c.box) << line << "\n" << o.out;
    if (c.box.empty()) {
      EXPECT_EQ(o.out, "") << line;
    } else {
      // The box says what standard error says.
      EXPECT_NE(o.err.find(o.out.substr(o.out.find(": ") + 2, 40)), std::string::npos) << line << "\n" << o.err;
    }
  }
}

// The box ends with the launcher: korvalab killed (SIGKILL) while its box waits
// to be closed leaves no box on the desktop. This test process takes in the
// orphan (a child subreaper), to see it end or end it by its PID.
TEST(Korvalab, TheBoxEndsWithTheLauncher) {
  const fs::path root = korva::testing::isolate();
  const fs::path bin = make_tree(false) / "bin";
  const fs::path shown = root / "shown";
  write_file(bin / KORVALAB_LABS_FROM_BIN / "korvalab-box",
             "#!/bin/sh\necho $$ > " + shown.string() + "\nexec sleep 30\n", kExecutable);
  write_file(root / "config/korvalab/board", "Hardware");
  setenv("DISPLAY", ":0", 1);
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const std::string launcher = (bin / "korvalab").string();
  const pid_t korvalab = fork();
  if (korvalab == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execl(launcher.c_str(), launcher.c_str(), "--menu", "light_meter", static_cast<char*>(nullptr));
    _exit(126);
  }
  pid_t box = 0;
  for (int i = 0; i < 500 && box == 0; ++i) {
    usleep(10'000);
    std::ifstream(shown) >> box;
  }
  ASSERT_GT(box, 0) << "the box never showed";
  kill(korvalab, SIGKILL);
  ASSERT_EQ(waitpid(korvalab, nullptr, 0), korvalab);
  int status = 0;
  const bool ended = korva::testing::ends_within(box, 3.0, status);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_TRUE(ended) << "the box stayed for 3 s after its launcher was killed";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

// The lab's ports file concerns the parallel port only: a file that cannot be read
// stops a start on the hardware before the program runs, naming the file, the line
// and the value, and leaves the other boards alone.
TEST(Korvalab, ABadPortsFileStopsOnlyAStartOnTheHardware) {
  const fs::path root = korva::testing::isolate();
  const fs::path tree = make_tree(true);
  write_file(ports_file(tree), "0x2F8 /dev/parport0\n", fs::perms(0644));
  const std::string says =
      "korvalab: line 1 of " + ports_file(tree).string() + ": '0x2F8' is not a base the programs use";
  struct Case {
    const char* setting;  // the user's setting file
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {"virtual\n", {"--hardware", "light_meter"}, 64},
      {"hardware\n", {"light_meter"}, 64},
      {"i2c /dev/i2c-1\n", {"light_meter"}, 0},
      {"hardware\n", {"--virtual", "light_meter"}, 0},
  };
  for (const Case& c : cases) {
    const std::string line = std::string(c.setting) + " | " + c.args.front();
    write_file(root / "config/korvalab/board", c.setting);
    const auto o = run_program(tree / "bin/korvalab", c.args);
    EXPECT_EQ(o.status, c.status) << line << "\n" << o.err;
    if (c.status == 64) {
      EXPECT_EQ(o.err.rfind(says, 0), 0u) << line << "\n" << o.err;
      EXPECT_EQ(o.out, "") << line;
    } else {
      EXPECT_NE(o.out.find("/light_meter\n"), std::string::npos) << line << "\n" << o.out;
    }
  }
}

// The adapter is the board setting's, as --board tells it, whatever a
// KORVA_I2C_DEVICE of an earlier shell says.
TEST(Korvalab, TheSettingsAdapterWinsOverOneLeftInTheEnvironment) {
  const fs::path root = korva::testing::isolate();
  const fs::path bin = make_tree(true) / "bin";
  write_file(root / "config/korvalab/board", "i2c /dev/i2c-1\n");
  setenv("KORVA_I2C_DEVICE", "/dev/i2c-9", 1);
  const auto board = run_program(bin / "korvalab", {"--board"});
  const auto started = run_program(bin / "korvalab", {"light_meter"});
  unsetenv("KORVA_I2C_DEVICE");
  EXPECT_EQ(board.out.rfind("i2c /dev/i2c-1 (set in ", 0), 0u) << board.out << board.err;
  EXPECT_EQ(started.status, 0) << started.err;
  EXPECT_NE(started.out.find("\ndevice /dev/i2c-1\n"), std::string::npos) << started.out;
}

TEST(Korvalab, ListNamesEveryProgramWithWhatAStudentDoes) {
  korva::testing::isolate();
  const auto o = run_program(KORVA_KORVALAB, {"--list"});
  EXPECT_EQ(o.status, 0) << o.err;
  const std::string lines = "\n" + o.out;
  for (const char* program : {"board_test ", "light_meter ", "temp_logger_files ", "analog_switch "})
    EXPECT_NE(lines.find(std::string("\n") + program), std::string::npos) << program << " in\n" << o.out;
  EXPECT_NE(o.out.find("light_meter        Show the light input live, as a number and a bar\n"), std::string::npos)
      << o.out;
}

}  // namespace

namespace {

TEST(Korvalab, ServeTakesItsOwnOptionsAndItsHelpShowsNoBoard) {
  korva::testing::isolate();
  const fs::path tree = make_tree(false);
  const fs::path bin = tree / "bin";
  write_file(bin / KORVALAB_LABS_FROM_BIN / "serve", "#!/bin/sh\necho \"serve $*\"\n", kExecutable);
  const std::string korvalab = (bin / "korvalab").string();
  const std::string serve = fs::weakly_canonical(bin / KORVALAB_LABS_FROM_BIN / "serve").string();
  const auto started = run_program(korvalab, {"--virtual", "serve", "--port", "0", "--lan"});
  EXPECT_EQ(started.status, 0) << started.err;
  EXPECT_EQ(started.out, "korvasim run --panel -- " + serve + " --port 0 --lan\n");
  for (const char* asked : {"--help", "--version", "-h"}) {
    const auto help = run_program(korvalab, {"--virtual", "serve", asked});
    EXPECT_EQ(help.out, "korvasim run -- " + serve + " " + asked + "\n") << asked;
  }
  const auto listed = run_program(KORVA_KORVALAB, {"--list"});
  EXPECT_NE(listed.out.find("\nserve "), std::string::npos) << listed.out;
}

}  // namespace
