// A channel read from a Python script (korvalab.Board().light in a loop)
// against the same read from C++ through the board control (Ch_Light by
// DISPID, as a lab program makes it), both in this process on one virtual
// board (bench_python): what the module adds to a reading. The same two over a
// driver that only notes the call (bench_python_layer) show that addition
// apart from the bus traffic, in nanoseconds.
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>

#include <filesystem>
#include <string>

#include "korva/automation/create.h"
#include "korva/automation/registry.h"
#include "korva/automation/variant.h"
#include "korva/control/korva_members.h"
#include "korva/sim/board.h"
#include "private_environment.h"

#ifdef KORVA_PYTHON_LAYER_ONLY
#include "korva/testing/fake_driver.h"
korva::testing::FakeDriverState korva_fake_driver_state{};  // declared extern "C" in fake_driver.h
#endif

namespace ka = korva::automation;
namespace kc = korva::control;
namespace py = pybind11;

namespace {

// The benchmark's own registry with the control registered, and its own board;
// for the layer alone, a copy of the control beside the recording driver (whose
// record fills up and then stays as it is, costing nothing more).
void prepare() {
  static const bool done = [] {
    korva::bench::private_environment();
#ifdef KORVA_PYTHON_LAYER_ONLY
    const std::filesystem::path folder = korva::bench::private_environment().root / "fake";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(KORVA_SOLO_CONTROL, folder / "libKorvalab.so");
    std::filesystem::copy_file(KORVA_FAKE_DRIVER, folder / "libKorva_i2c.so");
    ka::register_library(folder / "libKorvalab.so");
#else
    ka::register_library(KORVA_CONTROL_LIBRARY);
    korva::sim::Board::attach(888).set_input(korva::sim::Input::Light, 123);
#endif
    return true;
  }();
  (void)done;
}

void BM_ReadFromCpp(benchmark::State& state) {
  prepare();
  static ka::ControlHandle korva = [] {
    auto k = ka::create_control(kc::kProgId);
    k->init_properties();
    return k;
  }();
  for (auto _ : state) benchmark::DoNotOptimize(ka::to_byte(korva->get(kc::dispid::Ch_Light)));
}
BENCHMARK(BM_ReadFromCpp);

// The loop is Python's own: `for _ in range(n): board.light`, timed per read.
void BM_ReadFromPython(benchmark::State& state) {
  prepare();
  static py::scoped_interpreter interpreter;
  static py::object loop = [] {
    py::module_::import("sys").attr("path").attr("insert")(0, KORVA_PYTHON_PACKAGE_PARENT);
    py::dict scope;
    py::exec(R"(
import korvalab
board = korvalab.Board()
def loop(n):
    for _ in range(n):
        board.light
)", scope);
    return py::object(scope["loop"]);
  }();
  constexpr int kBatch = 100;
  while (state.KeepRunningBatch(kBatch)) loop(kBatch);
}
BENCHMARK(BM_ReadFromPython);

}  // namespace

BENCHMARK_MAIN();
