// The headset's ENC button, the LED page and the LED dialog used all at once
// while the headset is unplugged and plugged back at random: a fixed-seed
// schedule of presses, releases, lighting changes and removals through the
// panel's activation, button reports and features as the main window wires
// them. It must end (a watchdog ends the program otherwise), every report
// the SDK delivered must reach the ENC button once and in order, the ENC
// switch on the chip must follow the presses, and no thread of the button
// scan or the lighting may outlive the window or call the library after it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/software_key.h"
#include "panel/core/device_activation.h"
#include "panel/core/feature_steps.h"
#include "panel/lighting/led_dialog.h"
#include "panel/look/skin_settings.h"
#include "tests/panel/button_report_tap.h"
#include "tests/panel/forms_test_support.h"
#include "tests/panel/led_page_controls.h"
#include "tests/panel/sound_page_fixture.h"
#include "ui/dialogs.h"
#include "ui/timer.h"

namespace test {
namespace {

using namespace std::chrono_literals;

constexpr int kEvents = 1000;
constexpr unsigned kSeed = 7231;
constexpr int kEncPin = 2;
// Far beyond what the schedule takes (10 s, 11 s in the sanitizer build),
// and before the test runner's own limit of 120 s ends it without a word.
constexpr auto kWatchdogLimit = 100s;
constexpr auto kReportPatience = 10s;
constexpr wchar_t kHeadsetHidName[] = L"\\\\?\\HID#VID_7A3C&PID_721F&MI_03#1";

// Ends the whole test program when the test has not ended in time: a
// deadlock fails the run instead of holding it up.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "watchdog: the stress schedule hung for %llds\n",
                         static_cast<long long>(limit.count()));
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

size_t ThreadsOfThisProgram() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// The chip raises each report with its own press flag.
bool PressReport(const panel::ButtonReport& report) { return report[4] != 0; }

// The reports the panel passes on: each one that differs from the one before.
std::vector<panel::ButtonReport> Changed(const std::vector<panel::ButtonReport>& reports) {
  std::vector<panel::ButtonReport> changed;
  for (const auto& report : reports) {
    if (changed.empty() || changed.back() != report) changed.push_back(report);
  }
  return changed;
}

// The main window's side of activation for the parts under stress,
// forwarding to the features as the window does; it records what the ENC
// button got and when activation read ENC from the registry again.
class StressHost : public panel::DeviceHost {
 public:
  explicit StressHost(panel::FeatureSteps& features) : features_(features) {}

  void ShowDeviceState(bool /*active*/) override {}
  void ShowPageControls() override {}
  bool LedSwitchOn() const override { return true; }
  void RefreshNoiseCancellation() override {
    features_.RefreshNoiseCancellation();
    encReadAt.push_back(encReports.size());
  }
  bool NoiseCancellationAvailable() override { return features_.NoiseCancellationAvailable(); }
  void RefreshVoiceMagic() override { features_.RefreshVoiceMagic(); }
  int SendEncButton(const panel::ButtonReport& report) override {
    encReports.push_back(report);
    if (std::this_thread::get_id() != guiThread_) ++offGuiThreadReports;
    return device && device->EncButtonArmed() ? features_.SendEncButton(report) : 0;
  }
  void InitializeLighting() override { features_.InitializeLighting(); }
  void ForgetLightingThread() override { features_.ForgetLightingThread(); }
  void ShowFeatureSwitchesOff() override { features_.ShowSoundSwitchesOff(); }

  panel::DeviceActivation* device = nullptr;
  std::vector<panel::ButtonReport> encReports;
  std::vector<size_t> encReadAt;  // encReports.size() at each activation's ENC refresh
  int offGuiThreadReports = 0;

 private:
  panel::FeatureSteps& features_;
  std::thread::id guiThread_ = std::this_thread::get_id();
};

// What the ENC switch must be after the reports the button got: on after
// every activation (the registry holds a strength), the first report of the
// run skipped, then each press a toggle.
bool ExpectedEncOn(const StressHost& host) {
  bool on = true;
  bool skip = true;
  size_t nextRead = 0;
  for (size_t i = 0; i < host.encReports.size(); ++i) {
    for (; nextRead < host.encReadAt.size() && host.encReadAt[nextRead] <= i; ++nextRead) on = true;
    if (skip) {
      skip = false;
    } else if (PressReport(host.encReports[i])) {
      on = !on;
    }
  }
  if (nextRead < host.encReadAt.size()) on = true;
  return on;
}

class EncLightingStressTest : public SoundPageTest {
 protected:
  EncLightingStressTest() : SoundPageTest(FastSpec(0.1)) {
    WriteSoftwareDword(L"KVN 72xx Software\\EncValueMap", L"VID_7A3C&PID_721F", 12);
    app.SetDialogs(&dialogs);
    app.CreateForm<ui::TForm>();  // the program's main form: closing the dialog only hides it
    AddLedPageControls(window.Form());
    settings.encGpio = kEncPin;
    features.Configure(settings);
    features.RegisterHandlers(window.Form());
    panel::SkinNumbers numbers;
    numbers.ledPageMode = 1;
    features.TakeSkinLighting(numbers);
    window.Shown().page = panel::kEncPage;
    threadsBefore = ThreadsOfThisProgram();
  }
  // The dialog and its thread go before the dialogs they may ask.
  ~EncLightingStressTest() override {
    if (dialog) app.RemoveComponent(dialog);
    app.SetDialogs(nullptr);
  }

  // The window's start with the headset and its filter device.
  void StartPanel() {
    AttachFilter();
    device = std::make_unique<panel::DeviceActivation>(
        host, timer1, panel::DeviceSettings{L"C:\\KVN\\AudioConfig.cfg", 1, kEncPin});
    host.device = device.get();
    device->StartupActivation();
    ASSERT_TRUE(device->DeviceActive());
    features.ReadVoiceSettingsFromDevice();
    device->ArmEncButton();
    features.InitializeLighting();
    dialog = app.CreateForm<panel::TLEDForm>(panelforms::PanelFormText("TLEDForm.json"));
  }

  // The window's destruction with the headset plugged: the lighting's and
  // the scan's threads end, then the dialog's.
  void EndPanel() {
    features.StopLighting();
    device.reset();
    host.device = nullptr;
    app.RemoveComponent(dialog);
    dialog = nullptr;
  }

  void Press(bool pressed) {
    ASSERT_EQ(PressEncButton(pressed), ERROR_SUCCESS);
    buttonDown = pressed;
    ++buttonChanges;
  }

  void Unplug() {
    ASSERT_EQ(DeviceTest::Unplug(), ERROR_SUCCESS);
    device->HandleDeviceRemoval(panel::kHidInterfaceClass, kHeadsetHidName);
    plugged = false;
  }
  void Replug() {
    ASSERT_EQ(Plug(), ERROR_SUCCESS);
    plugged = true;
    device->HandleDeviceArrival();
  }

  template <class Event, class... Arguments>
  void Call(const wchar_t* handler, Arguments... arguments) {
    const ui::THandler* found = window.Form().FindHandler(handler);
    ASSERT_NE(found, nullptr);
    std::get<Event> (*found)(arguments...);
  }
  ui::TControl& FormControl(const std::wstring& name) {
    return *dynamic_cast<ui::TControl*>(window.Form().FindComponent(name));
  }

  void ChangeLedPage(std::mt19937& random) {
    static const wchar_t* const kChecks[] = {L"ColorBreatheCheckImageClick", L"ColorRainbowCheckImageClick",
                                             L"ColorPulsatingCheckImageClick", L"ColorLEDOffCheckImageClick",
                                             L"ColorSingleCheckImageClick"};
    static const wchar_t* const kSliders[] = {L"ColorBreatheSliderImage", L"ColorRainbowSliderImage",
                                              L"ColorPulsatingSliderImage"};
    switch (random() % 3) {
      case 0:
        Call<ui::TNotifyEvent>(kChecks[random() % std::size(kChecks)], nullptr);
        break;
      case 1: {
        const std::wstring slider = kSliders[random() % std::size(kSliders)];
        ui::TControl* image = &FormControl(slider);
        const int from = 8, to = static_cast<int>(random() % 260) - 20;
        Call<ui::TMouseEvent>((slider + L"MouseDown").c_str(), image, ui::TMouseButton::mbLeft,
                              ui::TShiftState{}, from, 4);
        Call<ui::TMouseMoveEvent>((slider + L"MouseMove").c_str(), image, ui::TShiftState{}, to, 4);
        Call<ui::TMouseEvent>((slider + L"MouseUp").c_str(), image, ui::TMouseButton::mbLeft,
                              ui::TShiftState{}, to, 4);
        break;
      }
      default: {
        dialogs.Queue(
            {.accepted = true, .fileName = {}, .color = static_cast<ui::TColor>(random() & 0xFFFFFF) | 1});
        ui::TControl* swatch = &FormControl(panel::kSwatchKeys[random() % panel::kSwatchKeys.size()]);
        Call<ui::TMouseEvent>(L"OnShapeMouseDown", swatch, ui::TMouseButton::mbLeft, ui::TShiftState{}, 2, 2);
      }
    }
  }

  void ChangeLedDialog(std::mt19937& random) {
    static const wchar_t* const kModes[] = {
        L"RadioButtonOff",          L"RadioButtonOn",       L"RadioButtonBreathe",     L"RadioButtonRainbow",
        L"RadioButtonMultiBreathe", L"RadioButtonBlinking", L"RadioButtonSingleRandom"};
    if (!dialog->Visible()) {
      dialog->SetVisible(true);
      return;
    }
    if (random() % 8 == 0) {
      dynamic_cast<ui::TControl*>(dialog->FindComponent(L"ButtonClose"))->Click();
      return;
    }
    auto* mode = dynamic_cast<ui::TControl*>(dialog->FindComponent(kModes[random() % std::size(kModes)]));
    mode->OnMouseDown(mode, ui::TMouseButton::mbLeft, ui::TShiftState{}, 2, 2);
  }

  // Runs the GUI thread until every button change so far was delivered by
  // the SDK and every changed report reached the ENC button.
  bool ReportsSettled() {
    const auto deadline = std::chrono::steady_clock::now() + kReportPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      app.HandleMessage(5);
      if (tap.DeliveredCount() == static_cast<size_t>(buttonChanges) &&
          host.encReports.size() == Changed(tap.Delivered()).size())
        return true;
    }
    return false;
  }

  // The chip's ENC switch as its `sdk switches` line shows it.
  bool ChipEncOn() {
    const std::string dump = Dump();
    const size_t line = dump.find("sdk switches ");
    return line != std::string::npos &&
           dump.substr(line, dump.find('\n', line) - line).find(" enc 1 ") != std::string::npos;
  }

  void CheckEncFollowsTheReports(int event) {
    ASSERT_TRUE(ReportsSettled()) << "event " << event << ": " << tap.DeliveredCount() << " of "
                                  << buttonChanges << " reports delivered, " << host.encReports.size()
                                  << " handled";
    ASSERT_EQ(host.encReports, Changed(tap.Delivered())) << "event " << event;
    const bool on = ExpectedEncOn(host);
    EXPECT_EQ(window.Shown().encOn, on) << "event " << event;
    EXPECT_EQ(ChipEncOn(), on) << "event " << event;
  }

  Watchdog watchdog{kWatchdogLimit};
  ButtonReportTap tap;
  ui::ScriptedDialogs dialogs;
  ui::TTimer timer1{nullptr};
  panel::FeatureSteps features{window};
  StressHost host{features};
  std::unique_ptr<panel::DeviceActivation> device;
  panel::TLEDForm* dialog = nullptr;
  size_t threadsBefore = 0;
  bool plugged = true;
  bool buttonDown = false;
  int buttonChanges = 0;
};

TEST_F(EncLightingStressTest, PressesAndLightingSurviveRandomRemovals) {
  StartPanel();
  ASSERT_EQ(ThreadsOfThisProgram(), threadsBefore + 2) << "the button scan and the lighting's effect thread";
  std::mt19937 random(kSeed);
  int removals = 0;
  for (int event = 0; event < kEvents; ++event) {
    // Out of 100: the headset comes back after 5 events on average and goes
    // after 14; the rest are presses, lighting changes and idle moments.
    const unsigned roll = random() % 100;
    if (!plugged && roll >= 80) {
      Replug();
    } else if (plugged && roll >= 93) {
      CheckEncFollowsTheReports(event);
      Unplug();
      ++removals;
      // Left running: the SDK's button scan, which waits for the headset,
      // and the dialog's command thread, which lives as long as the dialog.
      EXPECT_EQ(ThreadsOfThisProgram(), threadsBefore + 1 + (dialog->CommandThreadRunning() ? 1 : 0))
          << "a lighting thread outlived the removal at event " << event;
    } else if (roll < 50) {
      if (plugged) Press(!buttonDown);
    } else if (roll < 70) {
      ChangeLedPage(random);
    } else if (roll < 82) {
      ChangeLedDialog(random);
    } else {
      app.HandleMessage(static_cast<unsigned>(random() % 20));
    }
    if (HasFatalFailure()) return;
    app.ProcessMessages();
  }
  if (!plugged) Replug();
  CheckEncFollowsTheReports(kEvents);
  EXPECT_GT(removals, 20);
  EXPECT_GT(buttonChanges, 300);
  EXPECT_EQ(host.offGuiThreadReports, 0);

  EndPanel();
  EXPECT_EQ(ThreadsOfThisProgram(), threadsBefore) << "a scan or lighting thread outlived the window";
  const std::string chipAtEnd = Dump();
  std::this_thread::sleep_for(300ms);  // three seconds of machine time, past every delayed send
  EXPECT_EQ(Dump(), chipAtEnd) << "the chip got something after the window ended";
}

}  // namespace
}  // namespace test
