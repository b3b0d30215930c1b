// libKorva_i2c.so as a file: what it exports, what it needs, its version record.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "korva/testing/elf_file.h"

namespace korva::drivertest {

using korva::testing::ElfFile;

namespace {

const std::set<std::string> kExports = {
    "KORVA_Version", "AD_Last",   "AD_Next",       "AD_Read",      "DA_Next",  "DA_Write",
    "KORVA_Read",    "KORVA_Write", "KORVA_Check", "SLAVE_ACK",    "I2C_Stop", "I2C_Start",
    "I2C_WriteByte", "I2C_ReadByte", "I2C_MACK",   "I2C_ACK",      "Inp32",    "Out32",
    "AD_Block"};

// The 18 of the export table and the capture's held read.
TEST(DriverLibrary, ExportsExactlyItsNames) {
  const ElfFile elf = ElfFile::read(KORVA_I2C_PATH);
  EXPECT_EQ(elf.defined_exports, kExports);
}

// This program has no libio.so of its own, so loading the driver brings in the
// hardware one that the driver's RUNPATH finds.
void* LoadDriver() {
  void* library = dlopen(KORVA_I2C_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) ADD_FAILURE() << dlerror();
  return library;
}

std::string FileDefining(void* symbol) {
  Dl_info info{};
  return symbol != nullptr && dladdr(symbol, &info) != 0 && info.dli_fname ? info.dli_fname : "";
}

TEST(DriverLibrary, EveryExportResolvesThroughTheLoader) {
  void* library = LoadDriver();
  ASSERT_NE(library, nullptr);
  for (const std::string& name : kExports) {
    EXPECT_NE(FileDefining(dlsym(library, name.c_str())).find("libKorva_i2c.so"), std::string::npos) << name;
  }
  for (const char* name : {"SendBit1", "SendBit0", "BitMask", "SetSDA", "SetSCL", "SDALow"}) {
    EXPECT_EQ(dlsym(library, name), nullptr) << name << " is exported";
  }
  for (const char* name : {"PortIn", "PortOut"}) {
    EXPECT_EQ(FileDefining(dlsym(library, name)), KORVA_IO_PATH) << name;
  }
}

// The port-I/O service is a load-time dependency found through RUNPATH (which,
// unlike RPATH, gives way to LD_LIBRARY_PATH and to an already loaded libio.so).
TEST(DriverLibrary, NeedsLibioThroughRunpath) {
  const ElfFile elf = ElfFile::read(KORVA_I2C_PATH);
  EXPECT_NE(std::find(elf.needed.begin(), elf.needed.end(), "libio.so"), elf.needed.end());
  EXPECT_FALSE(elf.runpath.empty());
  EXPECT_FALSE(elf.has_rpath);
  EXPECT_EQ(elf.soname, "libKorva_i2c.so.1");
}

TEST(DriverLibrary, CarriesItsVersionRecord) {
  const ElfFile elf = ElfFile::read(KORVA_I2C_PATH);
  const std::string record = elf.section(".korva_version");
  EXPECT_EQ(record.substr(0, record.find('\0')), "FileVersion=1.15.9.0\nProductVersion=1.0.0.0\n");
  EXPECT_NE(std::string(KORVA_I2C_PATH).find("libKorva_i2c.so.1.15.9"), std::string::npos);
}

}  // namespace
}  // namespace korva::drivertest
