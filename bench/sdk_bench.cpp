// The speaker placement as the panel sends it every 20 ms while the speakers
// rotate: DLLKV_SetVirtual7ch1 through the loaded SDK library, to the chip
// and back.
#include <benchmark/benchmark.h>

#include <memory>

#include "panel/core/device_sdk.h"
#include "platform/daemon/client.h"
#include "tests/support/test_machine.h"

namespace {

// One machine for every repetition: the library keeps the machine it first
// met, as a program does.
bool SetUpHeadset() {
  auto spec = *platform::OsPreset("win10-x64");
  spec.pluggedAtBoot.clear();
  static const auto machine = std::make_unique<test::TestMachine>(spec);
  platform::daemon::Writer plug;
  plug.U32(0x7A3C).U32(0x721F).String("KV721F-0001").U32(65);
  // The library lies beside this program, where the search looks first.
  return platform::daemon::Call(platform::daemon::Request::MachinePlug, plug).status == 0 &&
         panel::LoadDeviceSdk(L"DLLKV_UsbAudio72xx_x32.dll") == 0 &&
         panel::DeviceSdk().fnDLLKV_SetActive_Device(0x7A3C, 0x721F) == 0;
}

void BM_SetVirtual7ch1RoundTrip(benchmark::State& state) {
  static const bool ready = SetUpHeadset();
  if (!ready) {
    state.SkipWithError("no SDK library or headset");
    return;
  }
  const panel::DeviceSdkTable& sdk = panel::DeviceSdk();
  DllkvVirtual7ch1Block block{};
  block.enable = 1;
  for (int k = 0; k < 8; ++k) block.distance[k] = 1.0f;
  for (auto _ : state) {
    block.angle[0] += 0.0174532925f;
    if (sdk.fnDLLKV_SetVirtual7ch1(&block) != 0) {
      state.SkipWithError("the speaker block was refused");
      return;
    }
  }
}
BENCHMARK(BM_SetVirtual7ch1RoundTrip)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
