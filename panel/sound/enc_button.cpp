// The headset's own ENC button, which toggles noise cancellation like the
// page's button.
#include "panel/core/device_audio_command.h"
#include "panel/sound/enc.h"

namespace panel {
namespace {

struct ButtonPin {
  int gpio;
  int byte;
  BYTE bit;
};

// Where each pin the button can sit on shows in a report.
constexpr ButtonPin kButtonPins[] = {
    {0, 2, 0x01}, {1, 2, 0x02}, {2, 2, 0x04}, {3, 2, 0x08}, {8, 3, 0x01}, {9, 3, 0x02},
};

}  // namespace

bool EncButtonPressed(int encGpio, const ButtonReport& report) {
  for (const ButtonPin& pin : kButtonPins) {
    if (pin.gpio == encGpio) return (report[pin.byte] & pin.bit) == 0;
  }
  return false;
}

int NoiseCancellation::SendEncButton(const ButtonReport& report) {
  if (skipFirstReport_) {
    skipFirstReport_ = false;
    return 0;
  }
  if (!EncButtonPressed(settings_.encGpio, report)) return -1;
  on_ = !on_;
  if (window_.Shown().page == kEncPage) ShowFunction();
  KVN_AudioSetOnOff_ENC(on_);
  return 0;
}

}  // namespace panel
