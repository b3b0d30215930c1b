// Loading and unloading the driver runs no code of its own: no port access.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "fake_port.h"

TEST(DriverLoad, LoadingAndUnloadingTouchNoPort) {
  ASSERT_EQ(dlopen(KORVA_I2C_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the driver is loaded already";
  korva::fakeio::reset();
  void* library = dlopen(KORVA_I2C_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_TRUE(korva::fakeio::log().empty());

  // The loaded driver is bound to this process's libio.so, the recording one.
  auto inp32 = reinterpret_cast<uint8_t (*)(uint16_t)>(dlsym(library, "Inp32"));
  ASSERT_NE(inp32, nullptr);
  inp32(0x379);
  EXPECT_EQ(korva::fakeio::log().size(), 1u);

  korva::fakeio::reset();
  EXPECT_EQ(dlclose(library), 0);
  EXPECT_TRUE(korva::fakeio::log().empty());
  EXPECT_EQ(dlopen(KORVA_I2C_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the driver did not unload";
}
