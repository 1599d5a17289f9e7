// What the sound pages need from the main window: their controls by tag,
// the shown state that picks each button's picture and label colour, the
// device state, the skin's slider travel, and the warning a page gives
// without a device. The window implements it; a test can too.
#pragma once

#include <string>
#include <string_view>

#include "panel/look/display_state.h"
#include "panel/look/skin_settings.h"
#include "platform/win_types.h"
#include "ui/forms.h"
#include "ui/graphic_controls.h"

namespace panel {

// The package configuration's keys the sound pages read.
struct SoundSettings {
  bool oldVersion = false;         // [Version] OldVersion
  int defaultIni = 0;              // [Version] DefaultIni
  std::wstring installFolderName;  // [Version] InstallFolderName, for the default profile's path
  int exclusive3DV71 = 0;          // [DefaultSet] 3DV7ch1MutuallyExclusive
  int micMonitor = 1;              // [Mic] Monitor: how Monitor is carried out
  int osClass = 0;                 // GetOsClass: the microphone's path (endpoint or mixer)
  float v7ch1Scalar = 2.0f;        // [DefaultSet] V7ch1Scalar, in tenths there
  std::wstring programFolder;      // the program's own folder, which holds bee.wav
  int encGpio = 0;                 // [DefaultSet] EncGpio: the pin of the hardware ENC button
  std::wstring configFile;         // the package's AudioConfig.cfg, which remembers the last saved profile
};

class SoundWindow {
 public:
  virtual ~SoundWindow() = default;

  virtual ui::TForm& Form() = 0;
  // The last image, or label, of the form with that tag.
  virtual ui::TImage* FindImageByTag(int tag) const = 0;
  virtual ui::TLabel* FindLabelByTag(int tag) const = 0;

  // The switches and selections the pictures and label colours show.
  virtual DisplayState& Shown() = 0;
  // The image control's picture and its label's colour as Shown() selects them.
  virtual void ShowSwitch(std::wstring_view imageControl) = 0;
  // The selected preset's caption in the current-sound-settings label.
  virtual void ShowPresetName() = 0;
  // The current page shown again, its controls at their states.
  virtual void ShowCurrentPage() = 0;
  // The LED push button's switch: its picture, and the headset's lights
  // through the GPIO pins (off sets every pin low).
  virtual void SetLedSwitch(bool on) = 0;

  virtual const SkinSettings& Skin() const = 0;
  virtual const SkinFolders& SkinFolder() const = 0;

  // A device is present and opened; changes are written to it.
  virtual bool DeviceActive() const = 0;
  virtual bool DeviceSync() const = 0;
  // Changes are kept in the panel only, until the next activation.
  virtual void StopDeviceSync() = 0;
  virtual WORD VendorId() const = 0;
  virtual WORD ProductId() const = 0;

  // The device-inactive warning box.
  virtual void WarnNoDevice() = 0;
  // The feature-unavailable warning box (the device has no noise cancellation).
  virtual void WarnFeatureUnavailable() = 0;
  // The LED dialog is open: the sliders do not move.
  virtual bool LedDialogOpen() const = 0;
};

}  // namespace panel
