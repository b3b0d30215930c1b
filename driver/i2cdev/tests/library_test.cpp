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
  // The port driver's exports: the 18 of the table and the held read AD_Block.
  EXPECT_EQ(i2c.defined_exports, port.defined_exports);
  EXPECT_EQ(port.defined_exports.size(), 19u);
  EXPECT_EQ(port.defined_exports.count("AD_Block"), 1u);
  EXPECT_EQ(i2c.soname, port.soname);
  EXPECT_EQ(i2c.section(".korva_version"), port.section(".korva_version"));
  EXPECT_NE(std::find(i2c.needed.begin(), i2c.needed.end(), "libkorva_i2cdev.so"), i2c.needed.end());
  EXPECT_EQ(std::find(i2c.needed.begin(), i2c.needed.end(), "libio.so"), i2c.needed.end());
  EXPECT_FALSE(i2c.runpath.empty());
  EXPECT_FALSE(i2c.has_rpath);
}

}  // namespace
}  // namespace korva::drivertest
