// A sound page on a machine with the headset plugged and the real SDK
// library: the page's controls on a bare form (the sliders, filled bars and
// value labels by tag, the travel of the package's skin), and a window that
// is always active and in step with the device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "panel/sound/equalizer.h"
#include "panel/sound/sound_window.h"
#include "tests/devices/device_fixture.h"
#include "tests/support/run_tool.h"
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
  const panel::SkinSettings& Skin() const override { return skin_; }
  const panel::SkinFolders& SkinFolder() const override { return folders_; }
  bool DeviceActive() const override { return true; }
  bool DeviceSync() const override { return sync; }
  void StopDeviceSync() override { sync = false; }
  WORD VendorId() const override { return 0x7A3C; }
  WORD ProductId() const override { return 0x721F; }
  void WarnNoDevice() override { ++warnings; }
  bool LedDialogOpen() const override { return false; }

  bool sync = true;
  int warnings = 0;
  std::vector<std::wstring> switches;

 private:
  ui::TForm* form_;
  panel::DisplayState shown_;
  panel::SkinSettings skin_;
  panel::SkinFolders folders_;
};

class SoundPageTest : public DeviceTest {
 protected:
  SoundPageTest();

  // `kvmachine device ARGS...` on the test's machine, expecting success.
  void Device(const std::vector<std::string>& args);
  // The chip's line that starts with `prefix` in `kvmachine device dump`.
  std::string DumpLine(const std::string& prefix);

  base::ManualClock clock{1000};
  ui::TApplication app{clock};
  PageWindow window{app};
  panel::SoundSettings settings;
  panel::ConfigImage image{};
  panel::Equalizer equalizer{window, settings, image};
};

}  // namespace test
