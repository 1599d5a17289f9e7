// The equalizer page: five band sliders, presets S1 to S4, EQ-EN and RESET.
// The bands go straight into the chip's equalizer registers over HID; the
// equalizer's on/off state goes through the SDK. Preset S1 can take the
// equalizer the device keeps in its EEPROM when it becomes active.
#pragma once

#include <string>
#include <vector>

#include "panel/sound/eq_record.h"
#include "panel/sound/slider_grab.h"
#include "panel/sound/sound_window.h"
#include "platform/win_types.h"

namespace panel {

inline constexpr int kEqFirstSliderTag = 29;  // 60 Hz; 12000 Hz is 33
inline constexpr int kEqFirstBarTag = 129;
inline constexpr int kEqFirstBarDownTag = 229;

// Writes the ten registers 0x120 to 0x129 in ascending order; 0 all
// written, else the number (1 to 10) of the write that failed.
int WriteEqRegisters(HANDLE device, const EqRecord& record);

class Equalizer {
 public:
  Equalizer(SoundWindow& window, const SoundSettings& settings, ConfigImage& image);

  // The main window's construction: the default image with four flat presets.
  void InitEqDefaults();

  // The page's controls.
  void ToggleEnable();          // EQ-EN
  void SelectPreset(int preset);  // S1 to S4
  // RESET: the shown preset back to its defaults. True when it got as far
  // as the device, which then takes the 3D switch again.
  bool ResetEq();
  // A band slider's drag: pressed at `cursorY`, moved, and a jump of the
  // slider to a click on its bar. `band` 0 to 4.
  void PressSlider(int band, int cursorY);
  void DragTo(int cursorY);
  void JumpTo(int band, int cursorY);
  void EndDrag() { grab_.Release(); }

  // On/off through the SDK (only with a device): off while the record is
  // flat, else `on`, verified and tried once more.
  void SetEQOnOff(bool on);
  // The slider of `bandTag` (29 to 33) into its code; with `sync` also to
  // the chip. 0 done, 1 no device, 2 to 5 the failing step.
  int WriteEqBand(int bandTag, bool sync);
  // `slot` 0 to 3: the working record packed into the slot's block.
  void StoreEqPreset(int slot);
  // `preset` 1 to 4 into the record and the chip. 0 written, 1 no device,
  // 2 a register write failed, 3 the closing exchange failed, 5 flat
  // (nothing written).
  int LoadEqPreset(int preset);
  // `slot` 0 to 3 on the page: sliders, filled bars, value labels, EQ-EN.
  void ShowEqPreset(int slot);
  // Five codes (decimal or 0x-hexadecimal) and the on/off flag into `slot`,
  // then the chip and the page back on `currentSlot`. Fields that are
  // missing or not numbers leave the preset as it was.
  void ApplyEqPresetText(const std::vector<std::wstring>& fields, int slot, int currentSlot);
  // Register 0x100's equalizer bit, and with it on the bands. 0 done, else
  // the failing step (1 to 8).
  int WriteEqEnableRegister(bool on);
  // The equalizer of the device's EEPROM as preset S1. 0 read, 1 the flag
  // byte could not be read, 2 nothing stored or a band unreadable.
  int ReadEqFromEeprom();
  // Activation: the EEPROM's equalizer into S1 and the on/off state to the chip.
  void SyncEqFromDevice();

  // The device is gone: EQ-EN shown off.
  void ShowOff();

  bool Enabled() const { return enable_; }
  void SetEnabled(bool on) { enable_ = on; }
  int Preset() const { return preset_; }
  bool Flat() const { return flat_; }
  const EqRecord& Record() const { return record_; }
  bool FromEeprom() const { return fromEeprom_; }
  void SetFromEeprom(bool on) { fromEeprom_ = on; }
  // Bit 4 of the EEPROM equalizer's flag byte, for the 3D sound.
  bool Eeprom3D() const { return eeprom3D_; }
  // Set while a profile is being written: loading a preset writes nothing.
  void SetSavingProfile(bool on) { savingProfile_ = on; }

 private:
  EqTravel Travel() const;
  int ClampToTravel(int top) const;
  ui::TImage* Slider(int band) const { return window_.FindImageByTag(kEqFirstSliderTag + band); }
  void MoveSlider(int band, int top);
  // The four steps after a slider moved: code, chip, preset, snap.
  void SliderMoved(int band, int top);
  void ShowEnableButton();

  SoundWindow& window_;
  const SoundSettings& settings_;
  ConfigImage& image_;
  EqRecord record_;
  bool enable_ = false;
  int preset_ = 1;
  bool flat_ = false;
  bool fromEeprom_ = false;
  bool eeprom3D_ = false;
  bool savingProfile_ = false;
  SliderGrab grab_;
};

}  // namespace panel
