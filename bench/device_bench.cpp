// One chip register write as the panel makes it: open the HID device by its
// IDs, write, clear, close — with 16 HID interfaces present, the headset's
// last in the system's order.
#include <benchmark/benchmark.h>

#include "bench/headset_machine.h"
#include "panel/core/direct_device.h"
#include "platform/daemon/client.h"
#include "platform/sync.h"

namespace {

void BM_RegisterWriteThroughOpenHidDevice(benchmark::State& state) {
  if (!bench::HeadsetMachineReady(state)) return;
  const uint64_t roundTripsBefore = platform::daemon::RoundTrips();
  for (auto _ : state) {
    const HANDLE device = panel::OpenHidDevice(0x7A3C, 0x721F);
    if (!device || panel::WriteDeviceRegister(device, 0x0120, 0x40) != 0 ||
        panel::ClearCommandReport(device) != 0) {
      state.SkipWithError("the register write failed");
      return;
    }
    CloseHandle(device);
  }
  state.counters["round_trips"] = bench::RoundTripsSince(roundTripsBefore);
}
BENCHMARK(BM_RegisterWriteThroughOpenHidDevice)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
