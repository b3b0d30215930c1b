// Errors of the port-I/O service pass through the driver unchanged. This program
// links the tests' build of the hardware libio.so, which looks in a fake /proc, so
// the errors do not depend on the ports of the machine the tests run on.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

namespace korva::drivertest {
namespace {

void* LoadDriver() {
  void* library = dlopen(KORVA_I2C_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) ADD_FAILURE() << dlerror();
  return library;
}

// Errors of the port-I/O service reach the driver's caller unchanged, through the
// driver's C-linkage functions.
TEST(DriverLibrary, PortServiceErrorsPassThroughTheExports) {
  ASSERT_EQ(setenv("KORVA_PARPORT_PROC", "/nonexistent/parport", 1), 0);  // no port anywhere
  void* library = LoadDriver();
  ASSERT_NE(library, nullptr);
  auto check = reinterpret_cast<uint32_t (*)(uint32_t, uint32_t)>(dlsym(library, "KORVA_Check"));
  auto inp32 = reinterpret_cast<uint8_t (*)(uint16_t)>(dlsym(library, "Inp32"));
  ASSERT_TRUE(check && inp32);
  for (auto [call, address] : {std::pair<std::function<void()>, const char*>{[&] { check(0x3BC, 0); }, "for 0x3BC (control register 0x3BE)"},
                               {[&] { inp32(0x278); }, "for 0x278 (data register 0x278)"}}) {
    SCOPED_TRACE(address);
    try {
      call();
      ADD_FAILURE() << "no error for " << address;
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()).rfind(std::string("no parallel port ") + address, 0), 0u)
          << error.what();
      EXPECT_NE(std::string(error.what()).find("/nonexistent/parport"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace korva::drivertest
