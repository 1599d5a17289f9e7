// The speaker placement as the panel sends it every 20 ms while the speakers
// rotate: DLLKV_SetVirtual7ch1 through the loaded SDK library, to the chip
// and back.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/headset_machine.h"
#include "panel/core/device_sdk.h"

namespace {

void BM_SetVirtual7ch1RoundTrip(benchmark::State& state) {
  if (!bench::HeadsetMachineReady(state)) return;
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
