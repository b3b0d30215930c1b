// Which parallel port owns an I/O address, and the errors of finding and claiming
// one, against a fake /proc and /dev.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fake_tree.h"
#include "korva/testing/unprivileged.h"
#include "parport.h"

namespace korva::portio {
namespace {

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
                "no parallel port at I/O address 0x378: the system lists no parallel ports in " + proc +
                    " (load the parport_pc and ppdev kernel modules, or run the program on the virtual board: "
                    "korvasim run -- PROGRAM)");
    }
  }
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

std::string ClaimError(const std::string& path, std::uint16_t address) {
  try {
    Device::claim(path, address);
  } catch (const PortError& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(Claim, MissingDeviceNodeSaysToLoadPpdev) {
  FakeTree tree;
  const std::string node = tree.dev() + "/parport0";
  EXPECT_EQ(ClaimError(node, 0x37A), "no parallel port at I/O address 0x37A: " + node +
                                         " does not exist (load the ppdev kernel module: modprobe ppdev)");
}

// A node that opens but refuses the ppdev requests is no parallel port.
TEST(Claim, NodeThatRefusesThePortRequestsIsNotAParallelPort) {
  FakeTree tree;
  for (const std::string& node : {tree.add_node("parport0"), std::string("/dev/null")}) {
    SCOPED_TRACE(node);
    EXPECT_EQ(ClaimError(node, 0x378), "cannot use the parallel port at I/O address 0x378: " + node +
                                           " is not a parallel port device (it must be the ppdev node of the port)");
  }
}

TEST(Claim, OtherOpenFailuresNameTheSystemError) {
  FakeTree tree;
  const std::string message = ClaimError(tree.dev(), 0x3BC);  // a folder cannot be opened for writing
  EXPECT_EQ(message, "cannot use the parallel port at I/O address 0x3BC: " + tree.dev() +
                         ": Is a directory (check that the port is present and enabled)");
}

// As a user outside group lp would (a child as user nobody when run as root).
TEST(Claim, PermissionDeniedSaysToJoinGroupLp) {
  FakeTree tree;
  const std::string node = tree.add_node("parport0", std::filesystem::perms::none);
  const auto message = korva::testing::as_unprivileged_user([&] { return ClaimError(node, 0x378); });
  if (!message) GTEST_SKIP() << "this system does not let root become user nobody";
  EXPECT_EQ(*message, "cannot use the parallel port at I/O address 0x378: permission denied on " + node +
                          " (add your user to group lp, then log in again)");
}

}  // namespace
}  // namespace korva::portio
