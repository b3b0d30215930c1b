// The parallel port missing, not permitted or held by another program, end to
// end: light_meter on the hardware libio.so, against a fake /proc and /dev tree
// (fake_ppdev.cpp stands in for the kernel's ppdev nodes). Starting the program
// and its timer touch no port; the first reading shows the unhandled-error box
// with the port service's message, and the program ends with status 1 having
// shown no reading.
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "korva/automation/create.h"
#include "korva/control/korva_members.h"
#include "korva/forms/message_box.h"
#include "korva/portio.h"
#include "korva/sim/board.h"
#include "korva/testing/environment.h"
#include "light_meter/form1.h"

namespace korva::faults {
namespace {

namespace fs = std::filesystem;
namespace ka = korva::automation;
using labs::light_meter::Form1;

// The system's view of its parallel ports: parportN entries with their base
// address, and the device nodes (a file whose first word fake_ppdev.cpp reads).
struct PortTree {
  const char* what;
  int listed_base;       // base-addr of parport0; 0: the system lists no port
  const char* node;      // parport0's behaviour; nullptr: no device node
  const char* message;   // what the box says after "Run-time error '51':"
};

void make_tree(const PortTree& t) {
  korva::testing::isolate();
  korva::testing::register_control();
  const fs::path proc = korva::testing::make_temp_folder("proc");
  const fs::path dev = korva::testing::make_temp_folder("dev");
  if (t.listed_base != 0) {
    fs::create_directories(proc / "parport0");
    std::ofstream(proc / "parport0" / "base-addr") << t.listed_base << "\t" << t.listed_base + 0x400 << "\n";
  }
  if (t.node != nullptr) std::ofstream(dev / "parport0") << t.node << "\n";
  setenv("KORVA_PARPORT_PROC", proc.c_str(), 1);
  setenv("KORVA_PARPORT_DEV", dev.c_str(), 1);
}

void PrintTo(const PortTree& t, std::ostream* os) { *os << t.what; }

class PortFaults : public ::testing::TestWithParam<PortTree> {};

TEST_P(PortFaults, TheFirstReadingShowsWhatIsWrongAndEndsTheProgram) {
  const PortTree& t = GetParam();
  make_tree(t);
  Form1 form;
  forms::BoxWatcher boxes;
  QTest::mouseClick(form.Command1.widget(), Qt::LeftButton);
  EXPECT_TRUE(boxes.seen().empty()) << "the start touched the port";

  form.Timer1.tick();
  ASSERT_EQ(boxes.seen().size(), 1u);
  const QString text = boxes.seen()[0].text;
  EXPECT_TRUE(text.startsWith("Run-time error '51':")) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8(t.message))) << text.toStdString();
  EXPECT_EQ(boxes.exit_status(), 1);
  EXPECT_EQ(form.Text1.text(), "");
  EXPECT_EQ(form.ProgressBar1.value(), 0.0f);
}

const PortTree kTrees[] = {
    {"NoPortListed", 0, nullptr,
     // The driver's first access is the control register, base + 2: the message
     // names that address.
     "no parallel port for 0x378 (control register 0x37A): the system lists no parallel ports"},
    {"PortAtAnotherAddress", 956, "port", "the parallel ports here are at 0x3BC"},
    {"NoDeviceNode", 888, nullptr, "/parport0 does not exist (load the ppdev kernel module"},
    {"NotPermitted", 888, "denied", "permission denied on"},
    {"HeldByAnotherProgram", 888, "busy", "is held by another program or driver"},
};
INSTANTIATE_TEST_SUITE_P(Port, PortFaults, ::testing::ValuesIn(kTrees),
                         [](const auto& info) { return std::string(info.param.what); });

// A port that works with no board on it: nothing acknowledges, every bit reads
// high, and the program shows full scale without an error.
TEST(PortWithoutBoard, ReadsFullScaleAndIsNotOnline) {
  make_tree({"", 888, "port", ""});
  Form1 form;
  forms::BoxWatcher boxes;
  QTest::mouseClick(form.Command1.widget(), Qt::LeftButton);
  form.Timer1.tick();
  EXPECT_EQ(form.Text1.text(), "255");
  EXPECT_TRUE(boxes.seen().empty());

  ka::ControlHandle k = ka::create_control(control::kProgId);
  k->init_properties();
  EXPECT_FALSE(ka::to_boolean(k->get(control::dispid::Online)));
}

// The status register takes no writes: a write to base + 1 changes neither the
// control register (SDA, SCL and Init of the bus) nor the data register.
TEST(PortWithoutBoard, AWriteToTheStatusAddressLeavesEveryRegister) {
  make_tree({"", 888, "port", ""});
  struct Case {
    std::uint8_t control, data, written;
  };
  for (const Case c : {Case{0x04, 0x00, 0x00}, Case{0x07, 0xA5, 0xFF}, Case{0x0C, 0x5A, 0x03}}) {
    PortOut(0x37A, c.control);
    PortOut(0x378, c.data);
    PortOut(0x379, c.written);
    EXPECT_EQ(PortIn(0x37A), c.control) << "status written with " << int(c.written);
    EXPECT_EQ(PortIn(0x378), c.data) << "status written with " << int(c.written);
  }
}

// A port card: the firmware put the port at 0xD010, where no program looks. The
// programs keep 888, which reaches the card's port, and read the board on it.
TEST(PortCard, TheLabProgramReadsABoardOnACardAt0xD010) {
  make_tree({"", 0xD010, "board 888", ""});
  sim::Board::attach(888).set_input(sim::Input::Light, 123);
  Form1 form;
  forms::BoxWatcher boxes;
  QTest::mouseClick(form.Command1.widget(), Qt::LeftButton);
  form.Timer1.tick();
  EXPECT_TRUE(boxes.seen().empty()) << (boxes.seen().empty() ? "" : boxes.seen()[0].text.toStdString());
  EXPECT_EQ(form.Text1.text(), "123");
  sim::Board::attach(888).set_input(sim::Input::Light, 45);
  form.Timer1.tick();
  EXPECT_EQ(form.Text1.text(), "45");
}

}  // namespace
}  // namespace korva::faults
