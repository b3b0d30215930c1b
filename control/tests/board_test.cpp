// End to end on the virtual board: the control created by ProgID, the real
// driver it loads, and the virtual libio.so linked into this test program, so
// the driver's port accesses drive the board of this test's own instance.
#include <gtest/gtest.h>

#include "korva/control/korva_members.h"
#include "korva/sim/board.h"
#include "korva/testing/control_fixture.h"
#include "korva/testing/environment.h"

namespace ka = korva::automation;
namespace kc = korva::control;
namespace ks = korva::sim;
using ka::Variant;

namespace {

class OnTheBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    korva::testing::isolate();
    korva::testing::register_control();
    korva = ka::create_control(kc::kProgId, &site);
    korva->init_properties();
  }
  ka::PlainSite site;
  ka::ControlHandle korva;
};

TEST_F(OnTheBoard, EveryInputIsReadBackByItsDispid) {
  auto board = ks::Board::attach(888);
  const std::uint8_t counts[8] = {0, 255, 17, 128, 200, 1, 99, 254};
  for (int i = 0; i < 8; ++i) board.set_input(static_cast<ks::Input>(i), counts[i]);
  for (int channel = 1; channel <= 8; ++channel)
    EXPECT_EQ(korva->get(kc::channel_dispid(channel)), Variant(counts[channel - 1])) << channel;
}

TEST_F(OnTheBoard, ASecondReadShowsTheNewValue) {
  auto board = ks::Board::attach(888);
  board.set_input(ks::Input::V, 10);
  EXPECT_EQ(korva->get(kc::dispid::Ch_V), Variant(std::uint8_t{10}));
  board.set_input(ks::Input::V, 11);
  EXPECT_EQ(korva->get(kc::dispid::Ch_V), Variant(std::uint8_t{11}));
}

TEST_F(OnTheBoard, AnalogOutputsReachTheirChips) {
  auto board = ks::Board::attach(888);
  korva->put(kc::dispid::AnalogOutCh1, Variant(128));
  EXPECT_EQ(board.output(0), 128);
  EXPECT_EQ(board.output(1), 0);
  korva->put(kc::dispid::AnalogOutCh2, Variant("255"));
  korva->put(kc::dispid::AnalogOutCh1, Variant(0));
  EXPECT_EQ(board.output(0), 0);
  EXPECT_EQ(board.output(1), 255);
  EXPECT_TRUE(board.output_enabled(0));
  EXPECT_TRUE(board.output_enabled(1));
}

TEST_F(OnTheBoard, OnlineWithTwoOneAndNoConverters) {
  auto board = ks::Board::attach(888);
  struct Case {
    bool absent0, absent1, online;
  };
  for (const Case c : {Case{false, false, true}, Case{true, false, true}, Case{false, true, true},
                       Case{true, true, false}}) {
    board.set_absent(0, c.absent0);
    board.set_absent(1, c.absent1);
    EXPECT_EQ(korva->get(kc::dispid::Online), Variant(c.online)) << c.absent0 << c.absent1;
  }
  // No board answering: reads and writes still complete without an error.
  korva->get(kc::dispid::Ch_Ext4);
  korva->put(kc::dispid::AnalogOutCh1, Variant(5));
  EXPECT_EQ(site.message_count(), 0);
}

TEST_F(OnTheBoard, PortErrorsReachTheCallerUnchanged) {
  // This program's virtual libio.so serves the board at 888 only.
  korva->put(kc::dispid::ParallelPortAddress, Variant("&H3BC"));
  try {
    korva->get(kc::dispid::Ch_Light);
    FAIL() << "no error";
  } catch (const ka::RuntimeError& e) {
    FAIL() << "turned into a run-time error: " << e.description();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("0x3BE"), std::string::npos) << e.what();
  }
  korva->put(kc::dispid::ParallelPortAddress, Variant(888));
  EXPECT_EQ(korva->get(kc::dispid::Online), Variant(true));
}

}  // namespace
