// Which parallel port owns an I/O address, and the errors of finding and claiming
// one, against a fake /proc and /dev.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fake_tree.h"
#include "korva/testing/unprivileged.h"
#include "parport.h"
#include "virtual_hint.h"

namespace korva::portio {
namespace {

namespace fs = std::filesystem;
using portiotest::FakeTree;

class Lookup : public ::testing::Test {
 protected:
  Lookup() {
    // As the kernel writes them: the base, a tab, the high base.
    tree.add_entry("parport0", "888\t1912\n");
    tree.add_entry("parport1", "956\t1980\n");
    tree.add_entry("parport12", "632\t0\n");
    tree.add_entry("default", "");  // the kernel's folder of defaults, not a port
    roots = Roots{tree.proc(), tree.dev()};
  }

  std::string Error(std::uint16_t address) {
    try {
      locate(address, roots);
    } catch (const PortError& error) {
      return error.what();
    }
    return "(no error)";
  }

  FakeTree tree;
  Roots roots;
};

TEST_F(Lookup, FindsThePortAndRegisterOfEachAddress) {
  struct Case {
    std::uint16_t address;
    int port;
    Register reg;
  };
  for (const Case& c : {Case{0x378, 0, Register::Data}, Case{0x379, 0, Register::Status},
                        Case{0x37A, 0, Register::Control}, Case{0x3BC, 1, Register::Data},
                        Case{0x3BE, 1, Register::Control}, Case{0x278, 12, Register::Data},
                        Case{0x27A, 12, Register::Control}}) {
    SCOPED_TRACE(hex_address(c.address));
    const Location where = locate(c.address, roots);
    EXPECT_EQ(where.port.number, c.port) << hex_address(c.address);
    EXPECT_EQ(where.reg, c.reg) << hex_address(c.address);
    EXPECT_EQ(where.device, tree.dev() + "/parport" + std::to_string(c.port));
  }
}

// Only base, base + 1 and base + 2 belong to a port.
TEST_F(Lookup, AddressesBesideThePortsNameThePortsThereAre) {
  const std::string listed = "the parallel ports here are at 0x378 (" + tree.dev() + "/parport0), 0x3BC (" +
                             tree.dev() + "/parport1), 0x278 (" + tree.dev() + "/parport12)";
  for (std::uint16_t address : {0x377, 0x37B, 0x2F8, 0x0000, 0xFFFF}) {
    SCOPED_TRACE(hex_address(address));
    const std::string message = Error(address);
    EXPECT_EQ(message.rfind("no parallel port at I/O address " + hex_address(address) + ": " + listed, 0), 0u)
        << message;
    EXPECT_NE(message.find("korvasim run"), std::string::npos) << message;
  }
}

TEST_F(Lookup, EntriesWithoutAReadableBaseAreLeftOut) {
  FakeTree odd;
  odd.add_entry("parport0", "not a number\n");
  odd.add_entry("parport1", "888\t1912\n");
  odd.add_entry("parport2", "70000\t0\n");
  odd.add_entry("parport3", "");
  odd.add_entry("parportx", "632\n");
  const Roots here{odd.proc(), odd.dev()};
  const auto ports = list_ports(here);
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_EQ(ports[0].number, 1);
  EXPECT_EQ(ports[0].base, 0x378);
  EXPECT_EQ(locate(0x37A, here).device, odd.dev() + "/parport1");
}

// base-addr is one short line of a regular file. Anything else put in its place is
// left out at once: a link to an endless device, a pipe nobody writes, a flood of
// digits, a link to a real entry (the kernel's entries are no links).
TEST_F(Lookup, BaseAddrThatIsNoShortRegularFileIsLeftOut) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    void (*make)(const fs::path& base_addr, const fs::path& good);
  };
  const Case cases[] = {
      {"a link to /dev/zero", [](const fs::path& f, const fs::path&) { fs::create_symlink("/dev/zero", f); }},
      {"a link to an entry that reads well", [](const fs::path& f, const fs::path& good) { fs::create_symlink(good, f); }},
      {"a pipe", [](const fs::path& f, const fs::path&) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }},
      {"a folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f); }},
      {"a megabyte of digits",
       [](const fs::path& f, const fs::path&) { std::ofstream(f) << std::string(1 << 20, '8'); }},
      {"a number longer than the line", [](const fs::path& f, const fs::path&) {
         std::ofstream(f) << std::string(40, '0') << "888\t1912\n";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTree odd;
    odd.add_entry("parport0", "888\t1912\n");
    odd.add_entry("parport1", "956\t1980\n");
    const fs::path base_addr = fs::path(odd.proc()) / "parport0" / "base-addr";
    fs::remove(base_addr);
    c.make(base_addr, fs::path(odd.proc()) / "parport1" / "base-addr");
    const auto ports = list_ports(Roots{odd.proc(), odd.dev()});
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].number, 1);
  }
}

TEST_F(Lookup, NoPortsAtAllSaysWhichKernelModulesToLoad) {
  for (const std::string& proc : {tree.proc() + "/missing", tree.dev()}) {
    SCOPED_TRACE(proc);
    try {
      locate(0x378, Roots{proc, tree.dev()});
      ADD_FAILURE() << "no error";
    } catch (const PortError& error) {
      EXPECT_EQ(std::string(error.what()),
                "no parallel port for 0x378 (data register 0x378): the system lists no parallel ports in " + proc +
                    " (load the parport_pc and ppdev kernel modules, " + virtual_board_hint() + ")");
    }
  }
}

// A port on a card sits where its firmware put it; the bases the programs use map
// onto such ports in order, unless a port sits at the base or the lab's ports file
// says otherwise.
TEST(PortCards, ConventionalBasesReachTheCardsInOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> kernel;  // entry, base-addr
    std::string ports_file;                                  // "" : no file
    std::uint16_t address;
    std::string device;  // "" : no port; a kernel port's node in the fake /dev, or the file's path
    std::uint16_t base;
  };
  const std::pair<std::string, std::string> card0{"parport0", "53264\t53256\n"};  // 0xD010
  const std::pair<std::string, std::string> card1{"parport1", "53280\t53272\n"};  // 0xD020
  const std::pair<std::string, std::string> lpt1{"parport2", "888\t1912\n"};
  const Case cases[] = {
      {"0x378 reaches the first card", {card0, card1}, "", 0x37A, "parport0", 0x378},
      {"0x278 reaches the second", {card0, card1}, "", 0x278, "parport1", 0x278},
      {"0x3BC has no third", {card0, card1}, "", 0x3BE, "", 0},
      {"a port at 0x378 is 0x378's", {lpt1, card0}, "", 0x378,
       "parport2", 0x378},
      {"0x278 with one card and a port at 0x378: no second card", {lpt1, card0}, "", 0x27A, "", 0},
      {"the card's own base still reaches it", {card0}, "", 0xD012, "parport0", 0xD010},
      {"the ports file fixes 0x378", {card0, card1}, "0x378 /dev/parport1\n", 0x37A, "/dev/parport1", 0x378},
      {"the ports file wins over a port at the base", {lpt1, card0}, "# lab 3\n\n  0x378   /dev/parport0  # card\n",
       0x378, "/dev/parport0", 0x378},
      {"the file's other bases still map in order", {card0, card1}, "0x3BC /dev/parport1\n", 0x378, "parport0",
       0x378},
      {"the file takes decimal and &H", {card0, card1}, "888 /dev/parport1\n&H278 /dev/parport0\n", 0x27A,
       "/dev/parport0", 0x278},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTree tree;
    for (const auto& [entry, base] : c.kernel) tree.add_entry(entry, base);
    Roots roots{tree.proc(), tree.dev(), tree.dev() + "/../ports"};
    if (!c.ports_file.empty()) std::ofstream(roots.ports_file) << c.ports_file;
    if (c.device.empty()) {
      EXPECT_THROW(locate(c.address, roots), PortError);
      continue;
    }
    const Location where = locate(c.address, roots);
    EXPECT_EQ(where.device, c.device[0] == '/' ? c.device : tree.dev() + "/" + c.device);
    EXPECT_EQ(where.base, c.base);
    EXPECT_EQ(where.reg, static_cast<Register>(c.address - c.base));
  }
}

TEST(PortCards, AMalformedPortsFileNamesTheLineAndTheValue) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"0x2F8 /dev/parport0\n", "line 1 of PORTS: '0x2F8' is not a base the programs use (a line is a base, "
                                 "0x378, 0x278 or 0x3BC, then the port's device, e.g. '0x378 /dev/parport1')"},
      {"\n0x378\n", "line 2 of PORTS: no device after 0x378"},
      {"0x378 parport1\n", "line 1 of PORTS: 'parport1' is not a device path"},
      {"0x378 /dev/parport1 now\n", "line 1 of PORTS: 'now' after the device"},
      {"0x378 /dev/parport1\n0x378 /dev/parport0\n", "line 2 of PORTS: 0x378 is mapped twice"},
      {"lpt1 /dev/parport0\n", "line 1 of PORTS: 'lpt1' is not a base"},
      {"0x378 \x1b]0;x\x07\n", "line 1 of PORTS: '\\x1B]0;x\\x07' is not a device path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FakeTree tree;
    tree.add_entry("parport0", "53264\t53256\n");
    const std::string file = tree.dev() + "/../ports";
    std::ofstream(file) << c.text;
    std::string says = c.says;
    says.replace(says.find("PORTS"), 5, file);
    try {
      locate(0x37A, Roots{tree.proc(), tree.dev(), file});
      ADD_FAILURE() << "no error";
    } catch (const PortError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(says, 0), 0u) << error.what();
    }
  }
}

// The ports file decides where the programs' port traffic goes, so it is taken only
// as a short regular file that every user may read and no other user may write.
// Each is read as a student would (user nobody when the test runs as root): a file
// a student may not read must stop the program, not send 0x378 to another port.
TEST(PortCards, APortsFileThatCannotBeTrustedStopsTheLookup) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;  // the file at the path
    const char* says;                               // PORTS: the file's path
  };
  const auto file = [](fs::perms perms, const std::string& text) {
    return [=](const std::string& path) {
      std::ofstream(path) << text;
      fs::permissions(path, perms);
    };
  };
  const std::string mapping = "0x378 /dev/parport1\n";
  const Case cases[] = {
      {"no user may read it", file(fs::perms::none, mapping),
       "cannot read PORTS: Permission denied (every user must be able to read it)"},
      {"a folder", [](const std::string& path) { fs::create_directory(path); },
       "cannot read PORTS: it is not a regular file"},
      {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
       "cannot read PORTS: it is not a regular file"},
      {"longer than three lines could be", file(fs::perms(0644), mapping + "#" + std::string(5000, ' ') + "\n"),
       "PORTS is too long for a ports file"},
      {"any user may write it", file(fs::perms(0646), mapping),
       "PORTS may be written by any user, who could send the programs to another device (chmod o-w PORTS)"},
      {"its group may write it", file(fs::perms(0664), mapping),
       "PORTS may be written by its group, whose members could send the programs to another device (chmod g-w PORTS)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTree tree;
    tree.add_entry("parport0", "53264\t53256\n");  // a card that 0x378 would reach without the file
    const std::string path = tree.dev() + "/../ports";
    c.make(path);
    std::string says = c.says;
    for (std::size_t at; (at = says.find("PORTS")) != std::string::npos;) says.replace(at, 5, path);
    const auto said = korva::testing::as_unprivileged_user([&] {
      try {
        return "reaches " + locate(0x37A, Roots{tree.proc(), tree.dev(), path}).device;
      } catch (const PortError& error) {
        return std::string(error.what());
      }
    });
    if (!said) GTEST_SKIP() << "this system does not let root become user nobody";
    EXPECT_EQ(said->rfind(says, 0), 0u) << *said;
  }
}

TEST(PortCards, TheListingSaysWhereEachBaseGoes) {
  FakeTree tree;
  tree.add_entry("parport0", "53264\t53256\n");
  tree.add_entry("parport1", "632\t1656\n");
  const std::string file = tree.dev() + "/../ports";
  std::ofstream(file) << "0x3BC /dev/parport7\n";
  const std::string text = describe_ports(Roots{tree.proc(), tree.dev(), file});
  EXPECT_EQ(text, "0x378  " + tree.dev() + "/parport0  (the port at 0xD010, the first that no conventional base names)\n"
                  "0x278  " + tree.dev() + "/parport1  (the port at 0x278)\n"
                  "0x3BC  /dev/parport7  (set in " + file + ")\n");
}

// The tests' build of the service: the fake trees' folders replace the system's.
TEST(Roots, TheTestsServiceLooksInTheFakeTrees) {
  ASSERT_EQ(unsetenv("KORVA_PARPORT_PROC"), 0);
  ASSERT_EQ(unsetenv("KORVA_PARPORT_DEV"), 0);
  EXPECT_EQ(korva::portio::service_roots().proc, "/proc/sys/dev/parport");
  EXPECT_EQ(korva::portio::service_roots().dev, "/dev");
  ASSERT_EQ(setenv("KORVA_PARPORT_PROC", "/tmp/p", 1), 0);
  ASSERT_EQ(setenv("KORVA_PARPORT_DEV", "/tmp/d", 1), 0);
  EXPECT_EQ(korva::portio::service_roots().proc, "/tmp/p");
  EXPECT_EQ(korva::portio::service_roots().dev, "/tmp/d");
}

std::string ClaimError(const std::string& path, std::uint16_t base, std::uint16_t address) {
  try {
    Device::open(path, base, address).claim(address);
  } catch (const PortError& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(Claim, MissingDeviceNodeSaysToLoadPpdev) {
  FakeTree tree;
  const std::string node = tree.dev() + "/parport0";
  EXPECT_EQ(ClaimError(node, 0x378, 0x37A), "no parallel port for 0x378 (control register 0x37A): " + node +
                                         " does not exist (load the ppdev kernel module: modprobe ppdev)");
}

// A node that opens but refuses the ppdev requests is no parallel port.
TEST(Claim, NodeThatRefusesThePortRequestsIsNotAParallelPort) {
  FakeTree tree;
  for (const std::string& node : {tree.add_node("parport0"), std::string("/dev/null")}) {
    SCOPED_TRACE(node);
    EXPECT_EQ(ClaimError(node, 0x378, 0x378), "cannot use the parallel port for 0x378 (data register 0x378): " + node +
                                           " is not a parallel port device (it must be the ppdev node of the port)");
  }
}

TEST(Claim, OtherOpenFailuresNameTheSystemError) {
  FakeTree tree;
  const std::string message = ClaimError(tree.dev(), 0x3BC, 0x3BC);  // a folder cannot be opened for writing
  EXPECT_EQ(message, "cannot use the parallel port for 0x3BC (data register 0x3BC): " + tree.dev() +
                         ": Is a directory (check that the port is present and enabled)");
}

// As a user outside group lp would (a child as user nobody when run as root).
TEST(Claim, PermissionDeniedSaysToJoinGroupLp) {
  FakeTree tree;
  const std::string node = tree.add_node("parport0", std::filesystem::perms::none);
  const auto message = korva::testing::as_unprivileged_user([&] { return ClaimError(node, 0x378, 0x378); });
  if (!message) GTEST_SKIP() << "this system does not let root become user nobody";
  EXPECT_EQ(*message, "cannot use the parallel port for 0x378 (data register 0x378): permission denied on " + node +
                          " (add your user to group lp, then log in again)");
}

// A device that is no parallel port is refused for what it is before it is
// opened, as a user outside its group would meet it: a terminal or serial line
// (major 4, as /dev/ttyS0), never "add your user to group lp"; a link to a
// device is not followed.
TEST(Claim, OnlyAParallelPortDeviceIsOpened) {
  FakeTree tree;
  const std::string link = tree.dev() + "/parport9";
  fs::create_symlink("/dev/null", link);
  std::vector<std::pair<std::string, std::string>> cases = {
      {link, " is a symbolic link; name the device itself (such as /dev/parport0)"},
      {"/dev/null", " is not a parallel port device (it must be the ppdev node of the port)"},
  };
  for (const char* terminal : {"/dev/tty0", "/dev/console"}) {
    struct stat st {};
    if (stat(terminal, &st) == 0 && S_ISCHR(st.st_mode) && (st.st_mode & 07) == 0)
      cases.emplace_back(terminal, " is not a parallel port device (it must be the ppdev node of the port)");
  }
  for (const auto& [path, says] : cases) {
    SCOPED_TRACE(path);
    const auto message = korva::testing::as_unprivileged_user([&] { return ClaimError(path, 0x378, 0x378); });
    if (!message) GTEST_SKIP() << "this system does not let root become user nobody";
    EXPECT_EQ(*message, "cannot use the parallel port for 0x378 (data register 0x378): " + path + says);
  }
}

}  // namespace
}  // namespace korva::portio
