// A channel read from a Python script (korvalab.Board().light in a loop)
// against the same read from C++ through the board control (Ch_Light by
// DISPID, as a lab program makes it), both in this process on one virtual
// board: what the module adds to a reading.
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>

#include <stdlib.h>
#include <sys/mman.h>

#include <filesystem>
#include <string>

#include "korva/automation/create.h"
#include "korva/automation/registry.h"
#include "korva/automation/variant.h"
#include "korva/control/korva_members.h"
#include "korva/sim/board.h"

namespace fs = std::filesystem;
namespace ka = korva::automation;
namespace kc = korva::control;
namespace py = pybind11;

namespace {

// A registry and a board of the benchmark's own, removed at the end.
struct PrivateEnvironment {
  fs::path root;
  PrivateEnvironment() {
    std::string pattern = (fs::temp_directory_path() / "korva-bench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    setenv("KORVASIM_INSTANCE", ("bench" + root.filename().string()).c_str(), 1);
    ka::register_library(KORVA_CONTROL_LIBRARY);
    korva::sim::Board::attach(888).set_input(korva::sim::Input::Light, 123);
  }
  ~PrivateEnvironment() {
    shm_unlink(korva::sim::board_name(888).c_str());
    fs::remove_all(root);
  }
};

PrivateEnvironment& environment() {
  static PrivateEnvironment env;
  return env;
}

void BM_ReadFromCpp(benchmark::State& state) {
  environment();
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
  environment();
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
