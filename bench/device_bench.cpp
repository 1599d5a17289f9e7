// One chip register write as the panel makes it: open the HID device by its
// IDs, write, clear, close — on a machine with 16 HID interfaces, the
// headset's last in the system's order.
#include <benchmark/benchmark.h>

#include <string>

#include "panel/core/direct_device.h"
#include "platform/daemon/client.h"
#include "platform/sync.h"
#include "tests/support/test_machine.h"

namespace {

bool Plug(uint32_t productId, const std::string& serial) {
  platform::daemon::Writer request;
  request.U32(0x7A3C).U32(productId).String(serial).U32(65);
  return platform::daemon::Call(platform::daemon::Request::MachinePlug, request).status == 0;
}

void BM_RegisterWriteThroughOpenHidDevice(benchmark::State& state) {
  auto spec = *platform::OsPreset("win10-x64");
  spec.pluggedAtBoot.clear();
  test::TestMachine machine(spec);
  // Keyboard, mouse and another vendor's device come with the machine: 3 + 12 + 1 interfaces.
  for (uint32_t i = 0; i < 12; ++i) {
    if (!Plug(0x7200 + i, "OTHER" + std::to_string(i))) {
      state.SkipWithError(("plug failed: " + platform::daemon::LastDaemonError()).c_str());
      return;
    }
  }
  Plug(0x721F, "KV721F-0001");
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
  state.counters["round_trips"] =
      benchmark::Counter(static_cast<double>(platform::daemon::RoundTrips() - roundTripsBefore),
                         benchmark::Counter::kAvgIterations);
  platform::daemon::Disconnect();
}
BENCHMARK(BM_RegisterWriteThroughOpenHidDevice)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
