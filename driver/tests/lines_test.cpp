// The line layer and BitMask, through the driver's internal library on top of
// the recording port.
#include <gtest/gtest.h>

#include <stdexcept>

#include "bus.h"
#include "fake_port.h"
#include "lines.h"

namespace korva::i2c {
namespace {

using fakeio::Read;
using fakeio::Write;
using Trace = std::vector<fakeio::Access>;

struct SetCase {
  const char* line;
  int level;
  std::uint8_t read;
  std::uint8_t written;
};

void PrintTo(const SetCase& c, std::ostream* out) { *out << c.line << c.level << " from " << int(c.read); }

class LineSetter : public ::testing::TestWithParam<SetCase> {
 protected:
  void SetUp() override { fakeio::reset(); }
};

// Each setter reads the control register, replaces only its own bit with the
// complement of the level, and writes it back.
TEST_P(LineSetter, ReadsThenWritesTheControlRegister) {
  const SetCase& c = GetParam();
  fakeio::script_reads(0x37A, {c.read});
  if (c.line[1] == 'D') {
    SetSDA(0x378, c.level);
  } else {
    SetSCL(0x378, c.level);
  }
  EXPECT_EQ(fakeio::log(), (Trace{Read(0x37A, c.read), Write(0x37A, c.written)}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineSetter,
    ::testing::Values(SetCase{"SDA", 1, 0x0D, 0x0C}, SetCase{"SDA", 0, 0x0C, 0x0D}, SetCase{"SCL", 1, 0x0F, 0x0D},
                      SetCase{"SCL", 0, 0x0C, 0x0E}, SetCase{"SDA", 0, 0xE4, 0xE5}, SetCase{"SCL", 0, 0xE4, 0xE6},
                      SetCase{"SDA", 1, 0xFF, 0xFE}, SetCase{"SCL", 1, 0xFF, 0xFD}, SetCase{"SDA", 1, 0x00, 0x00},
                      SetCase{"SCL", 0, 0x00, 0x02}),
    [](const auto& info) {
      char name[32];
      std::snprintf(name, sizeof name, "%s%d_from_%02X", info.param.line, info.param.level, info.param.read);
      return std::string(name);
    });

TEST(Lines, SdaLowIsStatusBit7AsRead) {
  for (auto [status, low] : {std::pair{0x80, 1u}, {0xFF, 1u}, {0x7F, 0u}, {0x00, 0u}}) {
    SCOPED_TRACE(::testing::Message() << "status " << status);
    fakeio::reset();
    fakeio::set_register(0x379, static_cast<std::uint8_t>(status));
    EXPECT_EQ(SDALow(0x378), low) << "status " << status;
    EXPECT_EQ(fakeio::log(), (Trace{Read(0x379, static_cast<std::uint8_t>(status))}));
  }
}

TEST(Lines, ControlRegisterBeyond0xFFFFIsARangeCheckErrorBeforeAnyAccess) {
  fakeio::reset();
  EXPECT_THROW(SetSDA(0xFFFE, 1), std::range_error);
  EXPECT_THROW(SetSCL(0xFFFF, 0), std::range_error);
  EXPECT_TRUE(fakeio::log().empty());
  SetSCL(0xFFFD, 1);
  EXPECT_EQ(fakeio::log().size(), 2u);
  EXPECT_EQ(fakeio::log().back().address, 0xFFFF);
}

TEST(BitMaskTest, MapsBitNumbersToSingleBitMasks) {
  const std::uint8_t masks[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
  for (int bit = 0; bit < 256; ++bit) {
    EXPECT_EQ(BitMask(static_cast<std::uint8_t>(bit)), bit < 8 ? masks[bit] : 0) << "bit " << bit;
  }
}

}  // namespace
}  // namespace korva::i2c
