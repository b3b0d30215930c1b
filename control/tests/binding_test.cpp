// Lazy binding of the driver: a missing library or function fails the call
// that needs it, nothing of the failure is remembered, and the next call tries
// again. Each test runs in a process of its own, so nothing is bound at its start.
#include <gtest/gtest.h>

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

ka::RuntimeError error_of(ka::ControlHandle& korva, ka::DispId id) {
  try {
    korva->get(id);
  } catch (const ka::RuntimeError& e) {
    return e;
  }
  throw std::logic_error("the call succeeded");
}

TEST(Binding, MissingLibraryIsFileNotFoundUntilItIsThere) {
  korva::testing::isolate();
  const auto folder = kt::control_folder("no-driver");
  ka::PlainSite site;
  auto korva = ka::create_control(kc::kProgId, &site);

  // Everything that needs no driver works.
  korva->init_properties();
  korva->put(kc::dispid::ParallelPortAddress, Variant(956));
  ka::PropertyBag bag;
  korva->write_properties(bag);
  korva->read_properties(bag);
  korva->resize();
  EXPECT_EQ(korva->get(kc::dispid::ParallelPortAddress), Variant("&H3BC"));

  for (ka::DispId id : {kc::dispid::Ch_Temp, kc::dispid::Online, kc::dispid::Ch_Temp}) {
    const auto e = error_of(korva, id);
    EXPECT_EQ(e.number(), ka::err::FileNotFound);
    EXPECT_NE(e.description().find("libKorva_i2c.so"), std::string::npos) << e.description();
  }
  EXPECT_EQ(kt::error_number([&] { korva->put(kc::dispid::AnalogOutCh1, Variant(1)); }),
            ka::err::FileNotFound);

  kt::install_driver(folder, kt::fake_driver());
  korva_fake_driver_state.bytes[0][1] = 42;
  EXPECT_EQ(korva->get(kc::dispid::Ch_Temp), Variant(std::uint8_t{42}));
  EXPECT_EQ(korva_fake_driver_state.count, 6);
  // A second instance uses the same binding.
  auto other = ka::create_control(kc::kProgId, &site);
  other->put(kc::dispid::AnalogOutCh2, Variant(9));
  EXPECT_EQ(korva_fake_driver_state.count, 7);
  EXPECT_EQ(korva_fake_driver_state.calls[6].args[0], 0u);  // not initialised: address 0
}

TEST(Binding, MissingFunctionIsEntryPointNotFoundWhileOthersWork) {
  korva::testing::isolate();
  kt::control_folder("no-ad-read", kt::fake_driver_without_ad_read());
  auto korva = ka::create_control(kc::kProgId);
  korva->init_properties();

  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto e = error_of(korva, kc::dispid::Ch_Light);
    EXPECT_EQ(e.number(), ka::err::EntryPointNotFound);
    EXPECT_NE(e.description().find("AD_Read"), std::string::npos) << e.description();
  }
  // Each attempt bound and made the call before AD_Read: KORVA_Write.
  ASSERT_EQ(korva_fake_driver_state.count, 2);
  EXPECT_STREQ(korva_fake_driver_state.calls[0].name, "KORVA_Write");

  korva_fake_driver_state.ack[1] = 1;
  EXPECT_EQ(korva->get(kc::dispid::Online), Variant(true));
  korva->put(kc::dispid::AnalogOutCh1, Variant(3));
  EXPECT_EQ(korva_fake_driver_state.count, 5);
}

}  // namespace
