// The lighting calls of the LED dialog. The headset's lighting controller is
// reached either as master (the call names the device number) or as a slave
// behind the HID interface; each call is made in the form chosen when it is
// made. Results are ignored: nothing is retried or reported.
#pragma once

#include "platform/win_types.h"
#include "ui/types.h"

namespace panel {

class LedCalls {
 public:
  LedCalls(bool master, BYTE deviceNumber) : master_(master), device_(deviceNumber) {}

  void PaletteSize(BYTE size) const;
  // `colour` is 0x00BBGGRR, as the colour dialog gives it.
  void PaletteColour(BYTE led, BYTE slot, ui::TColor colour) const;
  void ModeColour(BYTE led, BYTE mode, ui::TColor colour) const;
  void Brightness(BYTE led, BYTE level) const;
  void Mode(BYTE led, BYTE mode, BYTE speed) const;

 private:
  bool master_;
  BYTE device_;
};

}  // namespace panel
