// A channel read by DISPID through the board control against the same scan
// made directly through the driver, both on the virtual board (bench_control);
// and the control's own cost, measured over a driver that does nothing but note
// the call (bench_control_layer): the share the control and the dispatch layer
// add. Two programs, because a process keeps the first libKorva_i2c.so it loads
// for every later load by that name.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <sys/mman.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "korva/automation/create.h"
#include "korva/automation/registry.h"
#include "korva/control/korva_members.h"
#include "korva/korva_i2c.h"
#include "korva/sim/board.h"
#include "private_environment.h"

#ifdef KORVA_CONTROL_LAYER_ONLY
#include "korva/testing/fake_driver.h"
korva::testing::FakeDriverState korva_fake_driver_state{};  // declared extern "C" in fake_driver.h
#endif

namespace fs = std::filesystem;
namespace ka = korva::automation;
namespace kc = korva::control;

namespace {

using korva::bench::private_environment;

// The driver the control itself loads (the build tree's, beside the virtual libio.so).
template <class F>
F* driver_function(const char* name) {
  static void* lib = dlopen("libKorva_i2c.so", RTLD_NOW);
  if (lib == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    std::abort();
  }
  return reinterpret_cast<F*>(dlsym(lib, name));
}

#ifndef KORVA_CONTROL_LAYER_ONLY
void BM_ScanThroughDriver(benchmark::State& state) {
  private_environment();
  korva::sim::Board::attach(888).set_input(korva::sim::Input::Light, 123);
  auto* korva_write = driver_function<decltype(::KORVA_Write)>("KORVA_Write");
  auto* ad_read = driver_function<decltype(::AD_Read)>("AD_Read");
  auto* ad_next = driver_function<decltype(::AD_Next)>("AD_Next");
  auto* ad_last = driver_function<decltype(::AD_Last)>("AD_Last");
  for (auto _ : state) {
    korva_write(888, 0, 0x44);
    ad_read(888, 0);
    std::uint8_t v[4];
    for (int i = 0; i < 3; ++i) v[i] = ad_next(888, 0);
    v[3] = ad_last(888, 0);
    benchmark::DoNotOptimize(v[1]);
  }
}
BENCHMARK(BM_ScanThroughDriver);

void BM_ChannelReadThroughControl(benchmark::State& state) {
  static ka::ControlHandle korva = [] {
    private_environment();
    ka::register_library(KORVA_CONTROL_LIBRARY);
    auto k = ka::create_control(kc::kProgId);
    k->init_properties();
    return k;
  }();
  korva::sim::Board::attach(888).set_input(korva::sim::Input::Light, 123);
  for (auto _ : state) benchmark::DoNotOptimize(korva->get(kc::dispid::Ch_Light));
}
BENCHMARK(BM_ChannelReadThroughControl);

#else
// The same read with a driver whose functions only note the call: what remains
// is the control's and the dispatch layer's own work.
ka::ControlHandle& control_over_fake_driver() {
  static ka::ControlHandle korva = [] {
    const fs::path folder = private_environment().root / "fake";
    fs::create_directories(folder);
    fs::copy_file(KORVA_SOLO_CONTROL, folder / "libKorvalab.so");
    fs::copy_file(KORVA_FAKE_DRIVER, folder / "libKorva_i2c.so");
    ka::register_library(folder / "libKorvalab.so");
    auto k = ka::create_control(kc::kProgId);
    k->init_properties();
    return k;
  }();
  return korva;
}

void BM_ChannelReadControlOnly(benchmark::State& state) {
  auto& korva = control_over_fake_driver();
  for (auto _ : state) {
    korva_fake_driver_state.count = 0;
    benchmark::DoNotOptimize(korva->get(kc::dispid::Ch_Light));
  }
}
BENCHMARK(BM_ChannelReadControlOnly);
#endif

}  // namespace

BENCHMARK_MAIN();
