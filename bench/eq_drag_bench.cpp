// One step of an equalizer drag through the panel's own code: the mouse
// moves the 60 Hz slider, and the equalizer's switch and both band registers
// reach the chip (a fresh HID open, as every step makes one) — with 16 HID
// interfaces present. Each step goes the other way, so every one writes.
// round_trips counts the panel's own requests to the daemon (the HID device
// set, the open, five reports); the SDK library, a copy of the client of its
// own, adds two for each of its three calls (ConfigEQ, SetEQ_OnOff,
// IsEQ_Enable).
#include <benchmark/benchmark.h>

#include "base/clock.h"
#include "bench/headset_machine.h"
#include "panel/sound/equalizer.h"
#include "platform/daemon/client.h"
#include "tests/panel/page_window.h"
#include "ui/application.h"

namespace {

void BM_EqualizerDragStep(benchmark::State& state) {
  if (!bench::HeadsetMachineReady(state)) return;
  base::ManualClock clock{1000};
  ui::TApplication app{clock};
  test::PageWindow window{app};
  const panel::SoundSettings settings;
  panel::ConfigImage image{};
  panel::Equalizer equalizer{window, settings, image};
  equalizer.InitEqDefaults();
  equalizer.SetEnabled(true);
  constexpr int kPressedAt = 200;  // the slider's middle row
  equalizer.PressSlider(0, kPressedAt);
  int step = 0;
  const uint64_t roundTripsBefore = platform::daemon::RoundTrips();
  for (auto _ : state) equalizer.DragTo(kPressedAt + (++step % 2 ? -30 : -10));
  state.counters["round_trips"] = bench::RoundTripsSince(roundTripsBefore);
  if (equalizer.Record().band[0] == panel::kFlatBandCode) state.SkipWithError("the slider did not move");
}
BENCHMARK(BM_EqualizerDragStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
