// The exact driver calls of each member, through the real loading path: the
// control finds the recording fake libKorva_i2c.so beside itself.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "korva/control/korva_members.h"
#include "korva/testing/control_fixture.h"
#include "korva/testing/environment.h"
#include "korva/testing/fake_driver.h"

korva::testing::FakeDriverState korva_fake_driver_state{};  // declared extern "C" in fake_driver.h

namespace ka = korva::automation;
namespace kc = korva::control;
namespace kt = korva::testing;
using ka::Variant;

namespace {

struct Call {
  std::string name;
  std::vector<std::uint32_t> args;
  friend bool operator==(const Call&, const Call&) = default;
};

std::ostream& operator<<(std::ostream& os, const Call& c) {
  os << c.name << "(";
  for (std::size_t i = 0; i < c.args.size(); ++i) os << (i ? ", " : "") << c.args[i];
  return os << ")";
}

class DriverCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    korva::testing::isolate();
    folder = kt::control_folder("with-fake", kt::fake_driver());
    korva = ka::create_control(kc::kProgId, &site);
    korva->init_properties();
    auto& s = korva_fake_driver_state;
    for (int chip = 0; chip < 2; ++chip)
      for (int i = 0; i < 5; ++i) s.bytes[chip][i] = static_cast<std::uint8_t>(100 * chip + 10 * i + 1);
  }

  std::vector<Call> take_calls() {
    auto& s = korva_fake_driver_state;
    std::vector<Call> out;
    for (int i = 0; i < s.count; ++i)
      out.push_back({s.calls[i].name, {s.calls[i].args, s.calls[i].args + s.calls[i].argc}});
    s.count = 0;
    return out;
  }

  // Whether the driver beside the control is loaded into this process.
  bool driver_loaded() const {
    void* handle = dlopen((folder / "libKorva_i2c.so").c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
  }

  std::filesystem::path folder;
  ka::PlainSite site;
  ka::ControlHandle korva;
};

std::vector<Call> scan(std::uint32_t port, std::uint32_t chip) {
  return {{"KORVA_Write", {port, chip, 0x44}}, {"AD_Read", {port, chip}}, {"AD_Next", {port, chip}},
          {"AD_Next", {port, chip}},           {"AD_Next", {port, chip}}, {"AD_Last", {port, chip}}};
}

TEST_F(DriverCalls, EachChannelReadIsOneFullScanOfItsChip) {
  // The fake's read of chip c delivers 100c+1, 100c+11, ... 100c+41; the first
  // byte is the previous conversion and is dropped.
  const std::uint8_t expected[8] = {11, 21, 31, 41, 111, 121, 131, 141};
  for (int channel = 1; channel <= 8; ++channel) {
    const Variant v = korva->get(kc::channel_dispid(channel));
    EXPECT_EQ(v, Variant(expected[channel - 1])) << channel;
    EXPECT_EQ(take_calls(), scan(888, channel <= 4 ? 0 : 1)) << channel;
  }
}

TEST_F(DriverCalls, ReadsAreNeverServedFromAnEarlierScan) {
  EXPECT_EQ(korva->get(kc::dispid::Ch_V), Variant(std::uint8_t{41}));
  korva_fake_driver_state.bytes[0][4] = 77;
  EXPECT_EQ(korva->get(kc::dispid::Ch_V), Variant(std::uint8_t{77}));
  EXPECT_EQ(take_calls().size(), 12u);
}

TEST_F(DriverCalls, OnlineAsksBothChipsAlways) {
  struct Case {
    std::uint32_t ack0, ack1;
    bool online;
  };
  for (const Case c : {Case{1, 1, true}, Case{1, 0, true}, Case{0, 1, true}, Case{0, 0, false}}) {
    korva_fake_driver_state.ack[0] = c.ack0;
    korva_fake_driver_state.ack[1] = c.ack1;
    const Variant v = korva->get(kc::dispid::Online);
    EXPECT_EQ(v, Variant(c.online)) << c.ack0 << c.ack1;
    EXPECT_EQ(ka::to_integer(v), c.online ? -1 : 0);
    EXPECT_EQ(take_calls(), (std::vector<Call>{{"KORVA_Check", {888, 0}}, {"KORVA_Check", {888, 1}}}));
  }
}

TEST_F(DriverCalls, AnalogOutputsAreOneWriteEach) {
  korva->put(kc::dispid::AnalogOutCh1, Variant(128));
  korva->put(kc::dispid::AnalogOutCh2, Variant(0));
  korva->put(kc::dispid::AnalogOutCh1, Variant("255"));
  korva->put(kc::dispid::AnalogOutCh1, Variant(std::uint8_t{255}));
  EXPECT_EQ(take_calls(), (std::vector<Call>{{"DA_Write", {888, 0, 0x44, 128}},
                                             {"DA_Write", {888, 1, 0x44, 0}},
                                             {"DA_Write", {888, 0, 0x44, 255}},
                                             {"DA_Write", {888, 0, 0x44, 255}}}));
}

TEST_F(DriverCalls, RefusedOutputValuesNeverReachTheDriver) {
  EXPECT_EQ(kt::error_number([&] { korva->put(kc::dispid::AnalogOutCh1, Variant(300)); }), ka::err::Overflow);
  EXPECT_EQ(kt::error_number([&] { korva->put(kc::dispid::AnalogOutCh1, Variant(-1)); }), ka::err::Overflow);
  EXPECT_EQ(kt::error_number([&] { korva->put(kc::dispid::AnalogOutCh2, Variant("abc")); }),
            ka::err::TypeMismatch);
  EXPECT_EQ(kt::error_number([&] { korva->put(kc::dispid::AnalogOutCh2, Variant::null()); }),
            ka::err::InvalidUseOfNull);
  EXPECT_TRUE(take_calls().empty());
}

TEST_F(DriverCalls, TheCurrentAddressGoesToEveryCallSignExtended) {
  korva->put(kc::dispid::ParallelPortAddress, Variant("&H3BC"));
  korva->get(kc::dispid::Online);
  ka::PropertyBag bag;
  bag.write("LPT_Address", Variant(std::int16_t{-2}));  // only saved state can hold this
  korva->read_properties(bag);
  korva->put(kc::dispid::AnalogOutCh1, Variant(5));
  EXPECT_EQ(take_calls(), (std::vector<Call>{{"KORVA_Check", {956, 0}},
                                             {"KORVA_Check", {956, 1}},
                                             {"DA_Write", {0xFFFFFFFEu, 0, 0x44, 5}}}));
}

TEST_F(DriverCalls, DriverErrorsReachTheCallerUnchanged) {
  std::strcpy(korva_fake_driver_state.throw_on, "AD_Last");
  korva_fake_driver_state.bytes[0][1] = 99;
  try {
    korva->get(kc::dispid::Ch_V);
    FAIL() << "no error";
  } catch (const std::range_error& e) {
    EXPECT_STREQ(e.what(), "Range check error");
  }
  // The scan stopped at the failing call; the next read scans anew.
  EXPECT_EQ(take_calls().size(), 5u);
  EXPECT_EQ(korva->get(kc::dispid::Ch_Temp), Variant(std::uint8_t{99}));
}

TEST_F(DriverCalls, PropertyWorkAndNotificationsCallNoDriver) {
  korva->put(kc::dispid::ParallelPortAddress, Variant(956));
  korva->put(kc::dispid::ParallelPortAddress, Variant(1));
  korva->get(kc::dispid::ParallelPortAddress);
  ka::PropertyBag bag;
  korva->write_properties(bag);
  korva->read_properties(bag);
  korva->resize();
  EXPECT_TRUE(take_calls().empty());
  EXPECT_FALSE(driver_loaded()) << "loaded before the first driver call";
  korva->get(kc::dispid::Online);
  EXPECT_TRUE(driver_loaded());
}

}  // namespace
