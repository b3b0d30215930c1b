// Port traffic and results of the converter transactions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "harness.h"
#include "korva/korva_i2c.h"

namespace korva::drivertest {
namespace {

class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver();
    fakeio::reset();
  }
  const Driver& d = driver();
};

struct SequenceCase {
  const char* name;
  std::function<void(const Driver&)> call;
  std::string steps;
  std::size_t accesses;
};

void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class TransactionSequence : public TransactionTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(TransactionSequence, MakesExactlyItsBusOperations) {
  const SequenceCase& c = GetParam();
  fakeio::set_register(kControl, 0x04);
  c.call(d);
  EXPECT_EQ(fakeio::log(), Expected(c.steps, 0x04));
  EXPECT_EQ(fakeio::log().size(), c.accesses);
}

INSTANTIATE_TEST_SUITE_P(
    Transactions, TransactionSequence,
    ::testing::Values(
        SequenceCase{"Check", [](const Driver& d) { d.KORVA_Check(kBase, 0); },
                     kStart + WriteByteSteps(0x90) + kSlaveAck + kStop, 69},
        SequenceCase{"Write", [](const Driver& d) { d.KORVA_Write(kBase, 1, 0x44); },
                     kStart + WriteByteSteps(0x92) + kSlaveAck + WriteByteSteps(0x44) + kSlaveAck + kStop, 124},
        SequenceCase{"Read", [](const Driver& d) { d.KORVA_Read(kBase, 0); },
                     kStart + WriteByteSteps(0x91) + kSlaveAck + kReadByte + kMack + kReadByte + kMack +
                         kReadByte + kNack + kStop,
                     259},
        SequenceCase{"AdRead", [](const Driver& d) { d.AD_Read(kBase, 1); },
                     kStart + WriteByteSteps(0x93) + kSlaveAck + kReadByte + kMack, 127},
        SequenceCase{"AdNext", [](const Driver& d) { d.AD_Next(kBase, 1); }, kReadByte + kMack, 64},
        SequenceCase{"AdLast", [](const Driver& d) { d.AD_Last(kBase, 1); }, kReadByte + kNack, 62},
        SequenceCase{"DaWrite", [](const Driver& d) { d.DA_Write(kBase, 1, 0x44, 200); },
                     kStart + WriteByteSteps(0x92) + kSlaveAck + WriteByteSteps(0x44) + kSlaveAck +
                         WriteByteSteps(200) + kSlaveAck + WriteByteSteps(200) + kSlaveAck,
                     228},
        SequenceCase{"DaNext", [](const Driver& d) { d.DA_Next(kBase, 1, 0x44, 7); }, WriteByteSteps(7) + kSlaveAck,
                     55},
        SequenceCase{"AdBlock",
                     [](const Driver& d) {
                       std::uint8_t bytes[3];
                       d.AD_Block(kBase, 1, 0x44, bytes, 3);
                     },
                     kStart + WriteByteSteps(0x92) + kSlaveAck + WriteByteSteps(0x44) + kSlaveAck + kStart +
                         WriteByteSteps(0x93) + kSlaveAck + kReadByte + kMack + kReadByte + kMack + kReadByte +
                         kNack + kStop,
                     377},
        SequenceCase{"AdBlockOfOne",
                     [](const Driver& d) {
                       std::uint8_t byte;
                       d.AD_Block(kBase, 0, 0x45, &byte, 1);
                     },
                     kStart + WriteByteSteps(0x90) + kSlaveAck + WriteByteSteps(0x45) + kSlaveAck + kStart +
                         WriteByteSteps(0x91) + kSlaveAck + kReadByte + kNack + kStop,
                     249},
        SequenceCase{"Version", [](const Driver& d) { EXPECT_EQ(d.KORVA_Version(), 1100); }, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// What a logic analyser on the wires shows for each transaction, with SDA pulled
// low at every sample (every acknowledge given, every byte read 0x00), and the
// lines it leaves.
struct WireCase {
  const char* name;
  std::function<void(const Driver&)> call;
  const char* events;
  int sda, scl;
};

void PrintTo(const WireCase& c, std::ostream* out) { *out << c.name; }

class TransactionWire : public TransactionTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(TransactionWire, PutsItsBytesOnTheBus) {
  const WireCase& c = GetParam();
  fakeio::set_register(kStatus, 0x80);  // SDA pulled low at every sample
  c.call(d);
  const Decoded wire = Decode(fakeio::log(), 0x00);
  EXPECT_EQ(wire.events, c.events);
  EXPECT_EQ(wire.sda, c.sda);
  EXPECT_EQ(wire.scl, c.scl);
}

INSTANTIATE_TEST_SUITE_P(
    Transactions, TransactionWire,
    ::testing::Values(WireCase{"Check", [](const Driver& d) { d.KORVA_Check(kBase, 0); }, "S 90 A P", 1, 1},
                      WireCase{"Write", [](const Driver& d) { d.KORVA_Write(kBase, 1, 0x44); }, "S 92 A 44 A P", 1, 1},
                      WireCase{"Read", [](const Driver& d) { d.KORVA_Read(kBase, 1); }, "S 93 A 00 A 00 A 00 N P", 1, 1},
                      WireCase{"DaWrite", [](const Driver& d) { d.DA_Write(kBase, 1, 0x44, 200); },
                               "S 92 A 44 A C8 A C8 A", 1, 0},
                      WireCase{"AdRead", [](const Driver& d) { d.AD_Read(kBase, 1); }, "S 93 A 00 A", 1, 0},
                      WireCase{"AdBlock",
                               [](const Driver& d) {
                                 std::uint8_t bytes[4];
                                 d.AD_Block(kBase, 1, 0x46, bytes, 4);
                               },
                               "S 92 A 46 A S 93 A 00 A 00 A 00 A 00 N P", 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// DA_Next puts only its value on the bus, whatever its chip and control.
TEST_F(TransactionTest, DaNextSendsOneMoreValueInTheOpenWrite) {
  d.DA_Write(kBase, 1, 0x44, 200);
  d.DA_Next(kBase, 0x55, 0x66, 7);
  EXPECT_EQ(Decode(fakeio::log(), 0x00).events, "S 92 N 44 N C8 N C8 N 07 N");
}

// The board control's scan of chip 0 over a converter that answers 9, 10, 11,
// 12, 13 (the first, the previous conversion, is dropped by the control).
TEST_F(TransactionTest, InputScanReadsTheConverterBytesInOrderAndEndsWithoutStop) {
  SlaveScript().ack().ack().ack().byte(9).byte(10).byte(11).byte(12).byte(13).serve();
  fakeio::set_register(kControl, 0x04);
  d.KORVA_Write(kBase, 0, 0x44);
  EXPECT_EQ(d.AD_Read(kBase, 0), 9);
  EXPECT_EQ(d.AD_Next(kBase, 0), 10);
  EXPECT_EQ(d.AD_Next(kBase, 0), 11);
  EXPECT_EQ(d.AD_Next(kBase, 0), 12);
  EXPECT_EQ(d.AD_Last(kBase, 0), 13);
  const Decoded wire = Decode(fakeio::log(), 0x04);
  EXPECT_EQ(wire.events, "S 90 A 44 A P S 91 A 09 A 0A A 0B A 0C A 0D N");
  EXPECT_EQ(wire.sda, 1);
  EXPECT_EQ(wire.scl, 0);
  EXPECT_EQ(fakeio::log().size(), 505u);
  for (const Access& access : fakeio::log()) {
    EXPECT_TRUE(access.address == kStatus || access.address == kControl) << access;
  }

  // The open read ends with the next transaction's start, a repeated start.
  fakeio::reset();
  fakeio::set_register(kStatus, 0x80);
  EXPECT_EQ(d.KORVA_Check(kBase, 0), 1u);
  EXPECT_EQ(Decode(fakeio::log(), 0x02).events, "S 90 A P");
}

TEST_F(TransactionTest, CheckReturnsTheAddressAcknowledge) {
  SlaveScript().ack().serve();
  EXPECT_EQ(d.KORVA_Check(kBase, 0), 1u);
  fakeio::reset();
  SlaveScript().nack().serve();
  EXPECT_EQ(d.KORVA_Check(kBase, 0), 0u);
}

// Only the fourth acknowledge is returned; a missing one stops nothing.
TEST_F(TransactionTest, DaWriteReturnsOnlyTheLastAcknowledge) {
  SlaveScript().ack().ack().ack().nack().serve();
  EXPECT_EQ(d.DA_Write(kBase, 1, 0x44, 200), 0u);
  fakeio::reset();
  SlaveScript().nack().nack().nack().ack().serve();
  EXPECT_EQ(d.DA_Write(kBase, 1, 0x44, 200), 1u);
  EXPECT_EQ(fakeio::log().size(), 228u);
  fakeio::reset();
  SlaveScript().ack().serve();
  EXPECT_EQ(d.DA_Next(kBase, 1, 0x44, 7), 1u);
}

TEST_F(TransactionTest, KorvaReadReturnsTheThirdByte) {
  SlaveScript().ack().byte(0x11).byte(0x22).byte(0x33).serve();
  EXPECT_EQ(d.KORVA_Read(kBase, 0), 0x33);
  fakeio::reset();
  EXPECT_EQ(d.KORVA_Read(kBase, 0), 0xFF);  // status bit 7 clear at every sample
}

// A capture block: the bytes the converter sends, in order, and the write
// address's acknowledge; a chip that does not answer gives the undriven line.
TEST_F(TransactionTest, AdBlockReadsTheConverterBytesInOrder) {
  SlaveScript().ack().ack().ack().byte(9).byte(0x80).byte(0xFE).byte(1).serve();
  std::uint8_t bytes[4] = {};
  EXPECT_EQ(d.AD_Block(kBase, 0, 0x44, bytes, 4), 1u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 4), (std::vector<std::uint8_t>{9, 0x80, 0xFE, 1}));
  EXPECT_EQ(Decode(fakeio::log(), 0x00).events, "S 90 A 44 A S 91 A 09 A 80 A FE A 01 N P");

  // Only the address's acknowledge counts; the bytes of a chip that did not
  // answer are 255 whatever the line showed, and the traffic is the same.
  fakeio::reset();
  SlaveScript().nack().ack().ack().byte(9).byte(0).byte(0).byte(1).serve();
  std::fill(std::begin(bytes), std::end(bytes), 0);
  EXPECT_EQ(d.AD_Block(kBase, 0, 0x44, bytes, 4), 0u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 4), (std::vector<std::uint8_t>(4, 0xFF)));
  EXPECT_EQ(fakeio::log().size(), 249u + 3 * 64);
  fakeio::reset();
  SlaveScript().ack().nack().nack().byte(7).serve();
  EXPECT_EQ(d.AD_Block(kBase, 0, 0x44, bytes, 1), 1u);
  EXPECT_EQ(bytes[0], 7);
}

// The longest block is the adapter's longest read message; a count of 0 or
// beyond it is the range-check error before any port access, and nothing is
// written into the bytes.
TEST_F(TransactionTest, AdBlockTakesOneTo8192Bytes) {
  std::vector<std::uint8_t> bytes(AD_BLOCK_MAX_BYTES + 1, 0x5A);
  for (std::uint32_t count : {0u, 8193u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    fakeio::reset();
    try {
      d.AD_Block(kBase, 0, 0x44, bytes.data(), count);
      ADD_FAILURE() << "a block of " << count << " bytes did not fail";
    } catch (const std::range_error& error) {
      EXPECT_STREQ(error.what(), "Range check error");
    }
    EXPECT_TRUE(fakeio::log().empty());
  }
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x5A), static_cast<long>(bytes.size()));
  fakeio::reset();
  fakeio::set_register(kStatus, 0x80);
  EXPECT_EQ(d.AD_Block(kBase, 0, 0x44, bytes.data(), AD_BLOCK_MAX_BYTES), 1u);
  EXPECT_EQ(fakeio::log().size(), 249u + (AD_BLOCK_MAX_BYTES - 1) * 64u);
  EXPECT_EQ(bytes[AD_BLOCK_MAX_BYTES - 1], 0x00);
  EXPECT_EQ(bytes[AD_BLOCK_MAX_BYTES], 0x5A) << "a byte beyond the block was written";
}

struct AddressCase {
  std::uint32_t chip;
  const char* write;  // decoded address bytes
  const char* read;
};

void PrintTo(const AddressCase& c, std::ostream* out) { *out << "chip " << c.chip; }

class ChipAddress : public TransactionTest, public ::testing::WithParamInterface<AddressCase> {};

// (chip * 2) OR 0x90 / 0x91 from the chip's low 8 bits: chips 8 to 127 fold onto
// the fixed bits.
TEST_P(ChipAddress, BuildsTheAddressByteByOr) {
  const AddressCase& c = GetParam();
  d.KORVA_Check(kBase, c.chip);
  EXPECT_EQ(Decode(fakeio::log(), 0x00).events.substr(0, 4), std::string("S ") + c.write);
  fakeio::reset();
  d.AD_Read(kBase, c.chip);
  EXPECT_EQ(Decode(fakeio::log(), 0x00).events.substr(0, 4), std::string("S ") + c.read);
}

INSTANTIATE_TEST_SUITE_P(Chips, ChipAddress,
                         ::testing::Values(AddressCase{0, "90", "91"}, AddressCase{1, "92", "93"},
                                           AddressCase{7, "9E", "9F"}, AddressCase{8, "90", "91"},
                                           AddressCase{9, "92", "93"}, AddressCase{127, "FE", "FF"},
                                           AddressCase{0x100, "90", "91"}, AddressCase{0xFFFFFF01, "92", "93"}));

// A chip of 128 or more does not fit the address byte: the start is already on
// the wire, then the call fails and sends nothing more.
TEST_F(TransactionTest, ChipFrom128SendsAStartThenFails) {
  const std::vector<std::pair<const char*, std::function<void(std::uint32_t)>>> transactions = {
      {"KORVA_Check", [&](std::uint32_t chip) { d.KORVA_Check(kBase, chip); }},
      {"KORVA_Write", [&](std::uint32_t chip) { d.KORVA_Write(kBase, chip, 0x44); }},
      {"KORVA_Read", [&](std::uint32_t chip) { d.KORVA_Read(kBase, chip); }},
      {"AD_Read", [&](std::uint32_t chip) { d.AD_Read(kBase, chip); }},
      {"DA_Write", [&](std::uint32_t chip) { d.DA_Write(kBase, chip, 0x44, 200); }},
      {"AD_Block",
       [&](std::uint32_t chip) {
         std::uint8_t bytes[2];
         d.AD_Block(kBase, chip, 0x44, bytes, 2);
       }},
  };
  for (std::uint32_t chip : {128u, 255u, 0x1FFu}) {
    for (const auto& [name, call] : transactions) {
      SCOPED_TRACE(::testing::Message() << name << " with chip " << chip);
      fakeio::reset();
      fakeio::set_register(kControl, 0x04);
      try {
        call(chip);
        ADD_FAILURE() << name << " with chip " << chip << " did not fail";
      } catch (const std::range_error& error) {
        EXPECT_STREQ(error.what(), "Range check error") << name;
      }
      EXPECT_EQ(fakeio::log(), Expected(kStart, 0x04)) << name << " with chip " << chip;
    }
  }
}

// The chip argument of AD_Next, AD_Last and DA_Next is ignored, even out of range.
TEST_F(TransactionTest, IgnoredChipArgumentsAreNotChecked) {
  EXPECT_NO_THROW(d.AD_Next(kBase, 200));
  EXPECT_NO_THROW(d.AD_Last(kBase, 200));
  EXPECT_NO_THROW(d.DA_Next(kBase, 200, 0x1234, 7));
  EXPECT_EQ(fakeio::log(), Expected(kReadByte + kMack + kReadByte + kNack + WriteByteSteps(7) + kSlaveAck, 0x00));
}

}  // namespace
}  // namespace korva::drivertest
