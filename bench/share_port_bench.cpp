// The cost of an operation's bounds on a parallel port: the port taken and given
// (the user's turn on it, then PPCLAIM and PPRELEASE) around one port access,
// against the same access inside an operation already open, on the fake ppdev
// node with the virtual board plugged in. The fake's ioctls are plain calls: on a
// real port each claim and release adds a system call, a few hundred ns, to an
// operation of about 0.5 ms (a scan: 505 accesses of about 1 us). And on an I2C
// adapter: its bus taken and given (the user's turn, then the node's flock), on a
// file standing in for the node, against a reading's 0.9 ms (a Raspberry Pi's
// own bus at 100 kHz) to 5 ms (a USB bridge).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "board_bench.h"
#include "korva/bus_operation.h"
#include "korva/buslock/user_bus.h"
#include "korva/portio.h"

namespace {

using korva::bench::fastest;
using korva::bench::kBase;

// A fake /proc and /dev in the benchmark's own folder: parport0 at 888 with the
// virtual board plugged in.
const std::filesystem::path& fake_root() {
  static const auto root = std::filesystem::temp_directory_path() / ("korva-bench-port-" + std::to_string(getpid()));
  return root;
}

void use_fake_port() {
  static const bool ready = [] {
    korva::bench::use_private_board();
    const auto& root = fake_root();
    std::filesystem::create_directories(root / "proc" / "parport0");
    std::filesystem::create_directories(root / "dev");
    std::ofstream(root / "proc" / "parport0" / "base-addr") << "888\t1912\n";
    std::ofstream(root / "dev" / "parport0") << "board 888\n";
    setenv("KORVA_PARPORT_PROC", (root / "proc").c_str(), 1);
    setenv("KORVA_PARPORT_DEV", (root / "dev").c_str(), 1);
    return true;
  }();
  (void)ready;
}

void BM_AccessInAnOpenOperation(benchmark::State& state) {
  use_fake_port();
  korva_bus_begin();
  for (auto _ : state) benchmark::DoNotOptimize(PortIn(kBase + 1));
  korva_bus_end();
}
BENCHMARK(BM_AccessInAnOpenOperation)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest);

void BM_AccessAsAnOperation(benchmark::State& state) {
  use_fake_port();
  for (auto _ : state) {
    korva_bus_begin();
    benchmark::DoNotOptimize(PortIn(kBase + 1));
    korva_bus_end();
  }
}
BENCHMARK(BM_AccessAsAnOperation)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest);

void BM_AdapterBusTakeAndGive(benchmark::State& state) {
  use_fake_port();
  const int node = open((fake_root() / "i2c-1").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  korva::buslock::NodeBus bus(node, "the I2C adapter");
  for (auto _ : state) {
    bus.take();
    bus.give();
  }
  unlink(korva::buslock::UserBus::memory_path(node).c_str());
  close(node);
}
BENCHMARK(BM_AdapterBusTakeAndGive)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest);

}  // namespace

// The fake tree and the port's bus memory go with the run.
void remove_fake_port() {
  const int node = open((fake_root() / "dev" / "parport0").c_str(), O_RDONLY | O_CLOEXEC);
  if (node >= 0) {
    unlink(korva::buslock::UserBus::memory_path(node).c_str());
    close(node);
  }
  std::error_code ec;
  std::filesystem::remove_all(fake_root(), ec);
}

int main(int argc, char** argv) {
  fake_root();  // made before the handler is registered, so it outlives it
  std::atexit(remove_fake_port);
  return korva::bench::run_with_summary(argc, argv, [](const std::map<std::string, double>& ns) {
    if (!ns.count("BM_AccessInAnOpenOperation") || !ns.count("BM_AccessAsAnOperation")) return;
    const double bounds = ns.at("BM_AccessAsAnOperation") - ns.at("BM_AccessInAnOpenOperation");
    std::printf("\nthe port taken and given for an operation: %.0f ns, %.3f %% of a scan on a real port (505 us)\n",
                bounds, 100 * bounds / 505e3);
    if (ns.count("BM_AdapterBusTakeAndGive")) {
      const double adapter = ns.at("BM_AdapterBusTakeAndGive");
      std::printf("an adapter's bus taken and given: %.0f ns, %.3f %% of a reading on a Raspberry Pi's bus (0.9 ms)\n",
                  adapter, 100 * adapter / 0.9e6);
    }
  });
}
