// 3D sound, the chip's stereo widening: switched by 3D-EN on the equalizer
// page and tuned on the 3D page (alpha and beta per channel, 0 to 15, FBM,
// and links that move the other channel's slider with the dragged one).
// On/off goes through the SDK and into register 0x100; the parameters go
// into registers 0x18A to 0x18C.
#pragma once

#include <cstdint>

#include "panel/sound/eq_record.h"
#include "panel/sound/slider_grab.h"
#include "panel/sound/sound_window.h"
#include "platform/win_types.h"

namespace panel {

struct D3Record {
  bool enable = false;  // the image's copy of the on bit
  bool fbm = true;
  uint8_t leftAlpha = 10, leftBeta = 3, rightAlpha = 10, rightBeta = 3;
};

D3Record Read3DRecord(const ConfigImage& image);
void Store3DRecord(const D3Record& record, ConfigImage& image);

// Slider tags: left beta, left alpha, right beta, right alpha.
inline constexpr int kD3FirstSliderTag = 34;
inline constexpr int kD3LastSliderTag = 37;
inline constexpr int kD3AlphaLinkTag = 14;
inline constexpr int kD3BetaLinkTag = 15;

// Rows: value 15 at the top of the travel, 0 at its end.
inline constexpr int kD3SliderTop = 105;
int D3SliderValue(int sliderTop, int travel);
int D3SliderTop(int value, int travel);

// Writes FBM into bit 0 of 0x18A and the two channel registers; 0 done,
// else the failing step (1 to 4).
int Write3DRegisters(HANDLE device, const D3Record& record);

class Sound3D {
 public:
  Sound3D(SoundWindow& window, ConfigImage& image);

  // Construction: FBM on and the record from the image (its defaults).
  void Begin();

  // 3D-EN: the switch turned; true when it is now on. ApplyEnable then
  // sends it (the window switches virtual 7.1 off in between when the two
  // exclude each other).
  bool ToggleEnable();
  void ApplyEnable();
  void ToggleFbm();
  void CycleLink(int tag);  // the alpha or the beta link button
  void Reset3D();
  // A slider's drag; `tag` 34 to 37.
  void PressSlider(int tag, int cursorY);
  void DragTo(int cursorY);
  void EndDrag() { grab_.Release(); }

  // On/off through the SDK, verified and tried once more.
  void Set3DOnOff(bool on);
  // Register 0x100's 3D bit; switching on raises the 0xA nibbles of 0x1CD
  // and 0x1CE to 0xF.
  void Write3DEnableRegister(bool on);
  // Register 0x18A's activation bit, and with it on the parameters.
  int Write3DActivation(bool on);
  // One channel's values from its sliders, then both channel registers.
  int Write3DLeft(bool sync);
  int Write3DRight(bool sync);
  void SetFbm(bool on);
  // The sliders, FBM and the value labels from the record.
  void Show3D();
  // FBM and both 3D-EN buttons at their states.
  void ShowSwitches();
  // Activation: the switch from the device (or its EEPROM) and the record
  // written to the chip.
  void Sync3DFromDevice(bool eeprom3D);

  // The device is gone: 3D-EN shown off.
  void ShowOff();
  // Virtual 7.1 came on and the two exclude each other: 3D off, and 3D-EN
  // shown off and hidden until its page is shown again.
  void SwitchOffForVirtual71();

  bool Enabled() const { return enable_; }
  void SetEnabled(bool on) { enable_ = on; }
  bool FromEeprom() const { return fromEeprom_; }
  void SetFromEeprom(bool on) { fromEeprom_ = on; }
  const D3Record& Record() const { return record_; }
  bool FbmOn() const { return fbmOn_; }  // the FBM button's state

 private:
  int Travel() const { return window_.Skin().numbers.eqSlider.travel; }
  ui::TImage* Slider(int tag) const { return window_.FindImageByTag(tag); }
  int SliderValue(int tag) const;
  // Writes 0x18A's FBM bit and both channels after one side took its values.
  int WriteChannels(bool sync);
  void ShowValueLabels();

  SoundWindow& window_;
  ConfigImage& image_;
  D3Record record_;
  bool enable_ = false;
  bool fbmOn_ = true;  // the FBM button
  int alphaLink_ = -1;
  int betaLink_ = -1;
  bool fromEeprom_ = false;
  SliderGrab grab_;
};

}  // namespace panel
