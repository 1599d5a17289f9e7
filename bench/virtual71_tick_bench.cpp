// One tick of the virtual 7.1 rotation through the panel's own code: the
// eight speaker icons placed one degree further, their positions taken back
// as distances and angles, and on/off plus the 68-byte block sent through
// the SDK library to the chip. The panel does this every 20 ms while CW or
// CCW is held. Goal: median under 0.5 ms.
#include <benchmark/benchmark.h>

#include "base/clock.h"
#include "bench/headset_machine.h"
#include "panel/sound/virtual71.h"
#include "platform/daemon/client.h"
#include "tests/panel/page_window.h"
#include "ui/application.h"
#include "ui/graphic_controls.h"

namespace {

void BM_SpeakerRotationTick(benchmark::State& state) {
  if (!bench::HeadsetMachineReady(state)) return;
  base::ManualClock clock{1000};
  ui::TApplication app{clock};
  test::PageWindow window{app};
  for (int k = 0; k < panel::kSpeakerChannels; ++k) {
    auto* icon = new ui::TImage(&window.Form());
    icon->SetParent(&window.Form());
    icon->SetTag(panel::kFirstSpeakerIconTag + k);
    icon->SetBounds(0, 0, 40, 40);
  }
  const panel::SoundSettings settings;
  panel::Virtual71 virtual71{window, settings};
  virtual71.LayoutVirtual71();
  virtual71.ToggleEnable();
  virtual71.ApplyEnable();
  virtual71.ToggleMotion(panel::kRotateCwTag);
  const uint64_t roundTripsBefore = platform::daemon::RoundTrips();
  for (auto _ : state) virtual71.AdvanceMotion();
  state.counters["round_trips"] = bench::RoundTripsSince(roundTripsBefore);
  if (virtual71.Motion() != panel::SpeakerMotion::RotateCw || virtual71.SendVirtual71() != 0)
    state.SkipWithError("the speakers did not turn");
}
BENCHMARK(BM_SpeakerRotationTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
