// The driver's operations on the bus (korva/bus_operation.h): every export is one
// operation, whole; a transfer made of the bus operations holds the bus from its
// I2C_Start to its I2C_Stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "harness.h"

namespace korva::drivertest {
namespace {

class Operations : public ::testing::Test {
 protected:
  void SetUp() override {
    driver().I2C_Stop(kBase);  // ends a transfer that another test left open
    fakeio::reset();
    ASSERT_EQ(fakeio::depth(), 0);
  }
  // Every access since the reset was made inside an operation.
  static bool all_inside() {
    const auto& d = fakeio::depths();
    return !d.empty() && std::all_of(d.begin(), d.end(), [](int depth) { return depth > 0; });
  }
};

struct Export {
  const char* name;
  std::function<void()> call;
};

TEST_F(Operations, EveryExportIsOneOperation) {
  const Driver& d = driver();
  const Export exports[] = {
      {"KORVA_Check", [&] { d.KORVA_Check(kBase, 0); }},
      {"KORVA_Write", [&] { d.KORVA_Write(kBase, 0, 0x44); }},
      {"KORVA_Read", [&] { d.KORVA_Read(kBase, 0); }},
      {"AD_Read", [&] { d.AD_Read(kBase, 0); }},
      {"AD_Next", [&] { d.AD_Next(kBase, 0); }},
      {"AD_Last", [&] { d.AD_Last(kBase, 0); }},
      {"DA_Write", [&] { d.DA_Write(kBase, 0, 0x44, 9); }},
      {"DA_Next", [&] { d.DA_Next(kBase, 0, 0x44, 9); }},
      {"AD_Block",
       [&] {
         std::uint8_t bytes[5];
         d.AD_Block(kBase, 0, 0x44, bytes, 5);
       }},
      {"SLAVE_ACK", [&] { d.SLAVE_ACK(kBase); }},
      {"I2C_WriteByte", [&] { d.I2C_WriteByte(kBase, 0xA5); }},
      {"I2C_ReadByte", [&] { d.I2C_ReadByte(kBase); }},
      {"I2C_MACK", [&] { d.I2C_MACK(kBase); }},
      {"I2C_ACK", [&] { d.I2C_ACK(kBase); }},
  };
  for (const Export& e : exports) {
    SCOPED_TRACE(e.name);
    fakeio::reset();
    e.call();
    EXPECT_TRUE(all_inside());
    EXPECT_EQ(fakeio::depth(), 0) << "the operation was not ended";
  }
}

TEST_F(Operations, ATransferHoldsTheBusFromItsStartToItsStop) {
  const Driver& d = driver();
  d.I2C_Start(kBase);
  EXPECT_EQ(fakeio::depth(), 1) << "the start opens the transfer's operation";
  d.I2C_WriteByte(kBase, 0x90);
  d.SLAVE_ACK(kBase);
  d.I2C_Start(kBase);  // a repeated start stays in the same transfer
  d.I2C_WriteByte(kBase, 0x91);
  EXPECT_EQ(fakeio::depth(), 1);
  d.I2C_Stop(kBase);
  EXPECT_TRUE(all_inside());
  EXPECT_EQ(fakeio::depth(), 0) << "the stop ends it";
  d.I2C_Stop(kBase);  // a stop with no transfer open ends nothing
  EXPECT_EQ(fakeio::depth(), 0);
}

TEST_F(Operations, AnExportThatFailsEndsItsOperation) {
  const Driver& d = driver();
  EXPECT_THROW(d.KORVA_Write(kBase, 200, 0x44), std::range_error);  // after its start condition
  EXPECT_EQ(fakeio::depth(), 0);
  EXPECT_THROW(d.I2C_Start(0xFFFF), std::range_error);  // a start that fails opens no transfer
  EXPECT_EQ(fakeio::depth(), 0);
}

}  // namespace
}  // namespace korva::drivertest
