// Port traffic of the raw port exports and the bus operations.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "harness.h"

namespace korva::drivertest {
namespace {

using fakeio::Read;
using fakeio::Write;

class BusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver();
    fakeio::reset();
  }
  const Driver& d = driver();
};

// Worked out by hand from the wiring, independently of Expected(): from the idle
// register 0x04 (both lines high), SDA high, SCL high, SDA low, SCL low.
TEST_F(BusTest, StartFromIdleWritesTheComplementedLineBits) {
  fakeio::set_register(kControl, 0x04);
  d.I2C_Start(kBase);
  const Trace expected = {Read(0x37A, 0x04), Write(0x37A, 0x04), Read(0x37A, 0x04), Write(0x37A, 0x04),
                          Read(0x37A, 0x04), Write(0x37A, 0x05), Read(0x37A, 0x05), Write(0x37A, 0x07)};
  EXPECT_EQ(fakeio::log(), expected);
  EXPECT_EQ(Expected(kStart, 0x04), expected);
}

struct BusCase {
  const char* name;
  std::function<void(const Driver&)> call;
  std::string steps;
  std::size_t accesses;
};

void PrintTo(const BusCase& c, std::ostream* out) { *out << c.name; }

class BusSequence : public BusTest, public ::testing::WithParamInterface<BusCase> {};

// Each operation's exact traffic, from a control register whose bits 2 to 7 are
// not all zero and whose line bits say SDA low, SCL high (0xE5), and its count.
TEST_P(BusSequence, MakesExactlyItsLineSteps) {
  const BusCase& c = GetParam();
  fakeio::set_register(kControl, 0xE5);
  c.call(d);
  EXPECT_EQ(fakeio::log(), Expected(c.steps, 0xE5));
  EXPECT_EQ(fakeio::log().size(), c.accesses);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, BusSequence,
    ::testing::Values(
        BusCase{"Start", [](const Driver& d) { d.I2C_Start(kBase); }, "D1 C1 D0 C0", 8},
        BusCase{"Stop", [](const Driver& d) { d.I2C_Stop(kBase); }, "D0 C1 D1", 6},
        BusCase{"SlaveAck", [](const Driver& d) { d.SLAVE_ACK(kBase); }, "D1 C1 S C0", 7},
        BusCase{"Ack", [](const Driver& d) { d.I2C_ACK(kBase); }, "D1 C1 C0", 6},
        BusCase{"Mack", [](const Driver& d) { d.I2C_MACK(kBase); }, "D0 C1 C0 D1", 8},
        // 0xA5: SendBit1, SendBit0, SendBit1, SendBit0, SendBit0, SendBit1, SendBit0, SendBit1.
        BusCase{"WriteA5", [](const Driver& d) { d.I2C_WriteByte(kBase, 0xA5); },
                "D1 C1 C0  D0 C1 C0  D1 C1 C0  D0 C1 C0  D0 C1 C0  D1 C1 C0  D0 C1 C0  D1 C1 C0", 48},
        BusCase{"WriteFF", [](const Driver& d) { d.I2C_WriteByte(kBase, 0xFF); }, WriteByteSteps(0xFF), 48},
        BusCase{"Write00", [](const Driver& d) { d.I2C_WriteByte(kBase, 0x00); }, WriteByteSteps(0x00), 48},
        BusCase{"ReadByte", [](const Driver& d) { d.I2C_ReadByte(kBase); }, kReadByte, 56}),
    [](const auto& info) { return std::string(info.param.name); });

struct LeftLines {
  const char* name;
  std::function<void(const Driver&)> call;
  int sda, scl;
};

void PrintTo(const LeftLines& c, std::ostream* out) { *out << c.name; }

class BusLeaves : public BusTest, public ::testing::WithParamInterface<LeftLines> {};

// The line levels each operation leaves are what the next one relies on; start
// from the other state of both lines where the operation would not set it anyway.
TEST_P(BusLeaves, LeavesTheLinesItPromises) {
  const LeftLines& c = GetParam();
  for (std::uint8_t initial : {std::uint8_t{0x00}, std::uint8_t{0x03}}) {
    fakeio::reset();
    fakeio::set_register(kControl, initial);
    c.call(d);
    const Decoded lines = Decode(fakeio::log(), initial);
    EXPECT_EQ(lines.sda, c.sda) << "SDA, from control " << int(initial);
    EXPECT_EQ(lines.scl, c.scl) << "SCL, from control " << int(initial);
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, BusLeaves,
                         ::testing::Values(LeftLines{"Start", [](const Driver& d) { d.I2C_Start(kBase); }, 0, 0},
                                           LeftLines{"Stop", [](const Driver& d) { d.I2C_Stop(kBase); }, 1, 1},
                                           LeftLines{"SlaveAck", [](const Driver& d) { d.SLAVE_ACK(kBase); }, 1, 0},
                                           LeftLines{"Ack", [](const Driver& d) { d.I2C_ACK(kBase); }, 1, 0},
                                           LeftLines{"Mack", [](const Driver& d) { d.I2C_MACK(kBase); }, 1, 0},
                                           LeftLines{"Write00", [](const Driver& d) { d.I2C_WriteByte(kBase, 0x00); }, 0, 0},
                                           LeftLines{"Write01", [](const Driver& d) { d.I2C_WriteByte(kBase, 0x01); }, 1, 0},
                                           LeftLines{"WriteA5", [](const Driver& d) { d.I2C_WriteByte(kBase, 0xA5); }, 1, 0},
                                           LeftLines{"ReadByte", [](const Driver& d) { d.I2C_ReadByte(kBase); }, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BusTest, WriteByteSendsMostSignificantBitFirst) {
  d.I2C_Start(kBase);
  d.I2C_WriteByte(kBase, 0xA5);
  EXPECT_EQ(Decode(fakeio::log(), 0x00).events, "S A5");
}

// A start in the middle of a transfer (SCL low, SDA low) must raise SDA before
// SCL: the other order would put a stop on the wire first.
TEST_F(BusTest, StartWithBothLinesLowIsARepeatedStartNotAStop) {
  fakeio::set_register(kControl, 0x03);
  d.I2C_Start(kBase);
  EXPECT_EQ(Decode(fakeio::log(), 0x03).events, "S");
}

TEST_F(BusTest, MackHoldsSdaLowDuringItsClockAndThenReleasesIt) {
  d.I2C_Start(kBase);
  d.I2C_WriteByte(kBase, 0x91);
  d.SLAVE_ACK(kBase);
  d.I2C_ReadByte(kBase);
  d.I2C_MACK(kBase);
  d.I2C_ReadByte(kBase);
  d.I2C_ACK(kBase);
  const Decoded wire = Decode(fakeio::log(), 0x00);
  // With no slave pulling SDA, the reads see 0xFF; the first ninth bit is the
  // master's acknowledge, the last the withheld one.
  EXPECT_EQ(wire.events, "S 91 N FF A FF N");
  EXPECT_EQ(wire.sda, 1);
}

struct SenseCase {
  std::uint8_t status;
  std::uint32_t acknowledged;
};

void PrintTo(const SenseCase& c, std::ostream* out) { *out << "status " << int(c.status); }

class StatusSense : public BusTest, public ::testing::WithParamInterface<SenseCase> {};

// Status bit 7 is the complement of the SDA pin: set means the slave holds SDA
// low, an acknowledge. The result is a full-width 0 or 1.
TEST_P(StatusSense, SlaveAckReturnsStatusBit7) {
  fakeio::set_register(kStatus, GetParam().status);
  EXPECT_EQ(d.SLAVE_ACK(kBase), GetParam().acknowledged);
}

INSTANTIATE_TEST_SUITE_P(Values, StatusSense,
                         ::testing::Values(SenseCase{0x80, 1}, SenseCase{0xFF, 1}, SenseCase{0x7F, 0},
                                           SenseCase{0x00, 0}));

struct ReadCase {
  std::vector<std::uint8_t> status;  // the eight samples, bit 7 first
  std::uint8_t byte;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << "byte " << int(c.byte); }

class ReadByteSamples : public BusTest, public ::testing::WithParamInterface<ReadCase> {};

// A bit is 1 when the line is high at its sample, i.e. status bit 7 clear.
TEST_P(ReadByteSamples, ReadsTheLineAtEachSample) {
  fakeio::script_reads(kStatus, GetParam().status);
  EXPECT_EQ(d.I2C_ReadByte(kBase), GetParam().byte);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ReadByteSamples,
    ::testing::Values(ReadCase{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0x00},
                      ReadCase{{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0xFF},
                      ReadCase{{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x7F},
                      ReadCase{{0x00, 0x80, 0x00, 0xFF, 0x80, 0x7F, 0x80, 0x00}, 0xA5}));

// Every bus operation at base 0x378 touches only status 0x379 and control 0x37A.
TEST_F(BusTest, NeverTouchesTheDataRegister) {
  d.I2C_Start(kBase);
  d.I2C_WriteByte(kBase, 0x5A);
  d.SLAVE_ACK(kBase);
  d.I2C_ReadByte(kBase);
  d.I2C_MACK(kBase);
  d.I2C_ACK(kBase);
  d.I2C_Stop(kBase);
  ASSERT_FALSE(fakeio::log().empty());
  for (const Access& access : fakeio::log()) {
    EXPECT_TRUE(access.address == kStatus || access.address == kControl) << access;
    if (access.address == kStatus) {
      EXPECT_FALSE(access.write) << access;
    }
  }
}

TEST_F(BusTest, HighestBaseWithItsControlRegisterAt0xFFFFWorks) {
  d.I2C_Start(0xFFFD);
  EXPECT_EQ(fakeio::log(), Expected(kStart, 0x00, {}, 0xFFFD));
  fakeio::reset();
  d.SLAVE_ACK(0xFFFD);
  EXPECT_EQ(fakeio::log(), Expected(kSlaveAck, 0x00, {}, 0xFFFD));
}

// Only the low 16 bits of a port slot count; the board control passes its port
// address sign-extended.
TEST_F(BusTest, PortArgumentUsesOnlyItsLow16Bits) {
  for (std::uint32_t port : {0x00010378u, 0xFFFF0378u, 0x80000378u}) {
    SCOPED_TRACE(::testing::Message() << "port 0x" << std::hex << port);
    fakeio::reset();
    d.I2C_Start(port);
    d.I2C_WriteByte(port, 0x100u | 0x3C);  // and only the low 8 bits of data
    d.SLAVE_ACK(port);
    EXPECT_EQ(fakeio::log(), Expected(kStart + WriteByteSteps(0x3C) + kSlaveAck, 0x00)) << std::hex << port;
  }
}

TEST_F(BusTest, RawPortExportsPassAddressAndValueUnchanged) {
  d.Out32(0xFFFF, 0x12);
  fakeio::set_register(0x0000, 0xA7);
  EXPECT_EQ(d.Inp32(0x0000), 0xA7);
  d.Out32(0x0378, 0x00);
  EXPECT_EQ(fakeio::log(), (Trace{Write(0xFFFF, 0x12), Read(0x0000, 0xA7), Write(0x0378, 0x00)}));
}

// A base of 0xFFFE or 0xFFFF puts the control register past 0xFFFF: every
// operation that works the lines fails at its first step, before any access.
TEST_F(BusTest, BaseWhoseControlRegisterExceeds16BitsFailsWithNoAccess) {
  const std::vector<std::pair<const char*, std::function<void(std::uint32_t)>>> operations = {
      {"I2C_Start", [&](std::uint32_t p) { d.I2C_Start(p); }},
      {"I2C_Stop", [&](std::uint32_t p) { d.I2C_Stop(p); }},
      {"SLAVE_ACK", [&](std::uint32_t p) { d.SLAVE_ACK(p); }},
      {"I2C_ACK", [&](std::uint32_t p) { d.I2C_ACK(p); }},
      {"I2C_MACK", [&](std::uint32_t p) { d.I2C_MACK(p); }},
      {"I2C_WriteByte", [&](std::uint32_t p) { d.I2C_WriteByte(p, 0x55); }},
      {"I2C_ReadByte", [&](std::uint32_t p) { d.I2C_ReadByte(p); }},
      {"KORVA_Check", [&](std::uint32_t p) { d.KORVA_Check(p, 0); }},
      {"KORVA_Write", [&](std::uint32_t p) { d.KORVA_Write(p, 0, 0x44); }},
      {"KORVA_Read", [&](std::uint32_t p) { d.KORVA_Read(p, 0); }},
      {"AD_Read", [&](std::uint32_t p) { d.AD_Read(p, 0); }},
      {"AD_Next", [&](std::uint32_t p) { d.AD_Next(p, 0); }},
      {"AD_Last", [&](std::uint32_t p) { d.AD_Last(p, 0); }},
      {"DA_Write", [&](std::uint32_t p) { d.DA_Write(p, 0, 0x44, 1); }},
      {"DA_Next", [&](std::uint32_t p) { d.DA_Next(p, 0, 0x44, 1); }},
  };
  for (std::uint32_t port : {0xFFFEu, 0xFFFFu, 0x7FFFFu}) {
    for (const auto& [name, call] : operations) {
      SCOPED_TRACE(::testing::Message() << name << " at 0x" << std::hex << port);
      fakeio::reset();
      try {
        call(port);
        ADD_FAILURE() << name << " at 0x" << std::hex << port << " did not fail";
      } catch (const std::range_error& error) {
        EXPECT_STREQ(error.what(), "Range check error") << name;
      }
      EXPECT_TRUE(fakeio::log().empty()) << name << " at 0x" << std::hex << port << " touched the port";
    }
  }
}

}  // namespace
}  // namespace korva::drivertest
