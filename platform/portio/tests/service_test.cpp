// libio.so's PortOut/PortIn: C-linkage functions whose failures reach a C++
// caller as exceptions naming the address and the device.
#include <gtest/gtest.h>

#include <korva/portio.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "fake_tree.h"

namespace {

using korva::portiotest::FakeTree;

std::string Failure(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "(no error)";
}

class PortService : public ::testing::Test {
 protected:
  PortService() {
    tree.add_entry("parport0", "888\t1912\n");
    setenv("KORVA_PARPORT_PROC", tree.proc().c_str(), 1);
    setenv("KORVA_PARPORT_DEV", tree.dev().c_str(), 1);
  }
  FakeTree tree;
};

// Every call fails again with the same message: nothing half-open is kept.
TEST_F(PortService, EachAccessToAPortWithoutDeviceFails) {
  const std::string expected = "no parallel port for 0x378 (control register 0x37A): " + tree.dev() +
                               "/parport0 does not exist (load the ppdev kernel module: modprobe ppdev)";
  EXPECT_EQ(Failure([] { PortIn(0x37A); }), expected);
  EXPECT_EQ(Failure([] { PortOut(0x37A, 0x04); }), expected);
  EXPECT_EQ(Failure([] { PortIn(0x379); }),
            "no parallel port for 0x378 (status register 0x379): " + tree.dev() +
                "/parport0 does not exist (load the ppdev kernel module: modprobe ppdev)");
}

// A device the lab's ports file names that is not there is named at the first
// access, with the file that sends the address to it.
TEST_F(PortService, AMappedDeviceThatIsNotThereIsNamedWithTheFile) {
  const std::string ports = tree.dev() + "/../ports";
  std::ofstream(ports) << "0x378 " << tree.dev() << "/parport7\n";
  setenv("KORVA_PARPORT_PORTS", ports.c_str(), 1);
  const std::string message = Failure([] { PortIn(0x37A); });
  unsetenv("KORVA_PARPORT_PORTS");
  EXPECT_EQ(message, "no parallel port for 0x378 (control register 0x37A): " + tree.dev() +
                         "/parport7 does not exist (load the ppdev kernel module: modprobe ppdev); " + ports +
                         " sends 0x378 there");
}

TEST_F(PortService, AddressOfNoPortFails) {
  EXPECT_EQ(Failure([] { PortOut(0x2F8, 0); }).rfind("no parallel port at I/O address 0x2F8: ", 0), 0u);
}

TEST_F(PortService, TheLookupIsMadeAgainAtTheNextCall) {
  EXPECT_EQ(Failure([] { PortIn(0x3BC); }).rfind("no parallel port for 0x3BC (data register 0x3BC): the parallel ports", 0), 0u);
  tree.add_entry("parport1", "956\t1980\n");
  tree.add_node("parport1");
  EXPECT_EQ(Failure([] { PortIn(0x3BC); }),
            "cannot use the parallel port for 0x3BC (data register 0x3BC): " + tree.dev() +
                "/parport1 is not a parallel port device (it must be the ppdev node of the port)");
}

}  // namespace
