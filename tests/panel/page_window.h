// A sound page's window for tests and benchmarks: the pages' controls on a
// bare form (the equalizer's sliders, filled bars and value labels, the 3D
// sliders and value labels, the microphone's slider, filled bar, value label
// and level meter, by tag; the ENC slider and value label; the travel of the
// package's skin), always active and in step with the headset 7A3C:721F.
#pragma once

#include <string>
#include <vector>

#include "panel/sound/sound_window.h"
#include "ui/application.h"

namespace test {

class PageWindow : public panel::SoundWindow {
 public:
  explicit PageWindow(ui::TApplication& app);

  ui::TForm& Form() override { return *form_; }
  ui::TImage* FindImageByTag(int tag) const override;
  ui::TLabel* FindLabelByTag(int tag) const override;
  panel::DisplayState& Shown() override { return shown_; }
  void ShowSwitch(std::wstring_view imageControl) override { switches.emplace_back(imageControl); }
  void ShowPresetName() override {}
  void ShowCurrentPage() override { ++pagesShown; }
  void SetLedSwitch(bool on) override { shown_.ledOn = on; }
  const panel::SkinSettings& Skin() const override { return skin_; }
  const panel::SkinFolders& SkinFolder() const override { return folders_; }
  bool DeviceActive() const override { return true; }
  bool DeviceSync() const override { return sync; }
  void StopDeviceSync() override { sync = false; }
  WORD VendorId() const override { return 0x7A3C; }
  WORD ProductId() const override { return 0x721F; }
  void WarnNoDevice() override { ++warnings; }
  void WarnFeatureUnavailable() override { ++unavailableWarnings; }
  bool LedDialogOpen() const override { return false; }

  bool sync = true;
  int warnings = 0;
  int unavailableWarnings = 0;
  int pagesShown = 0;
  std::vector<std::wstring> switches;

 private:
  ui::TForm* form_;
  panel::DisplayState shown_;
  panel::SkinSettings skin_;
  panel::SkinFolders folders_;
};

}  // namespace test
