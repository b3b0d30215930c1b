// A channel scan through the I2C build of the bus driver (KORVA_Write of 0x44,
// AD_Read, three AD_Next, AD_Last: two transfers, a write of one byte and a read
// of five) against the tests' adapter, which makes each transfer bit by bit on
// the virtual board; and the same two transfers made on that adapter directly,
// so the difference is the driver's own share. After the runs, what the scan
// costs on a real 100 kHz bus, beside the parallel port's 0.5 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "board_bench.h"
#include "fake_adapter.h"
#include "korva/i2cdev.h"

namespace {

using korva::bench::fastest;
using korva::bench::kBase;


// On the wire: a write of the address and 0x44, a read of the address and five
// bytes; nine clocks a byte, and a start and a stop of about a clock each.
constexpr double kScanBytes = 2 + 6;
constexpr double kScanTransfers = 2;
constexpr double kBusHz = 100e3;
// What one transfer costs beyond its clocks: the ioctl and the adapter's own
// turn-around. About 0.05 ms on a Raspberry Pi's own controller; a USB bridge
// answers in the 1 ms frames of full-speed USB, a command and a reply per
// transfer: about 2 ms.
constexpr double kOverheadPiMs = 0.05;
constexpr double kOverheadUsbMs = 2.0;
constexpr double kParallelPortMs = 0.505;  // 505 port accesses at about 1 us

void use_private_board() {
  setenv("KORVA_I2C_DEVICE", "/dev/i2c-1", 1);
  korva::bench::use_private_board();
}

void BM_ScanThroughDriver(benchmark::State& state) {
  use_private_board();
  for (auto _ : state) {
    korva::bench::scan_chip0(state);
    benchmark::DoNotOptimize(korva::i2cdevtest::take_transfers());  // the adapter's record of them
  }
}
BENCHMARK(BM_ScanThroughDriver)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest);

void BM_ScanTransfersOnTheAdapter(benchmark::State& state) {
  use_private_board();
  for (auto _ : state) {
    std::uint8_t control = 0x44;
    std::uint8_t v[5];
    i2c_msg write{0x48, 0, 1, &control};
    i2c_msg read{0x48, I2C_M_RD, 5, v};
    i2cdev_transfer(0, &write, 1);
    i2cdev_transfer(0, &read, 1);
    benchmark::DoNotOptimize(v);
    if (v[2] != korva::bench::kLightCount) state.SkipWithError("the scan read a wrong count");
    benchmark::DoNotOptimize(korva::i2cdevtest::take_transfers());
  }
}
BENCHMARK(BM_ScanTransfersOnTheAdapter)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest);

}  // namespace

int main(int argc, char** argv) {
  return korva::bench::run_with_summary(argc, argv, [](const std::map<std::string, double>& ns) {
    if (ns.count("BM_ScanThroughDriver") && ns.count("BM_ScanTransfersOnTheAdapter")) {
      const double driver = ns.at("BM_ScanThroughDriver");
      const double adapter = ns.at("BM_ScanTransfersOnTheAdapter");
      std::printf("\nscan through the driver %.0f us, its two transfers on the adapter alone %.0f us: "
                  "the driver's own share %.2f us\n",
                  driver / 1000, adapter / 1000, (driver - adapter) / 1000);
    }
    const double wire_ms = (kScanBytes * 9 + 2 * kScanTransfers) / kBusHz * 1000;
    std::printf("a scan on a 100 kHz bus: %.2f ms of clocks; with %.2f ms a transfer (Raspberry Pi) %.2f ms, "
                "with %.1f ms a transfer (USB bridge) %.1f ms; on the parallel port %.2f ms\n",
                wire_ms, kOverheadPiMs, wire_ms + kScanTransfers * kOverheadPiMs, kOverheadUsbMs,
                wire_ms + kScanTransfers * kOverheadUsbMs, kParallelPortMs);
  });
}
