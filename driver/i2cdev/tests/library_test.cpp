// The I2C build of libKorva_i2c.so as a file: the port driver's exports and the
// capture block, the adapter service instead of libio.so, the same name and
// version record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "korva/testing/elf_file.h"

namespace korva::drivertest {

using korva::testing::ElfFile;

namespace {

TEST(I2cDriverLibrary, IsThePortDriversStandIn) {
  const ElfFile i2c = ElfFile::read(KORVA_I2CDEV_DRIVER);
  const ElfFile port = ElfFile::read(KORVA_PORT_DRIVER);
  // The port driver's 18, and AD_Block, the held read the 18 cannot make on
  // an adapter.
  auto without_block = i2c.defined_exports;
  ASSERT_EQ(without_block.erase("AD_Block"), 1u);
  EXPECT_EQ(without_block, port.defined_exports);
  EXPECT_EQ(port.defined_exports.size(), 18u);
  EXPECT_EQ(i2c.soname, port.soname);
  EXPECT_EQ(i2c.section(".korva_version"), port.section(".korva_version"));
  EXPECT_NE(std::find(i2c.needed.begin(), i2c.needed.end(), "libkorva_i2cdev.so"), i2c.needed.end());
  EXPECT_EQ(std::find(i2c.needed.begin(), i2c.needed.end(), "libio.so"), i2c.needed.end());
  EXPECT_FALSE(i2c.runpath.empty());
  EXPECT_FALSE(i2c.has_rpath);
}

}  // namespace
}  // namespace korva::drivertest
