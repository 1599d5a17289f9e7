// The panel's device activation on a machine with the headset plugged, the
// real SDK library (a fresh copy per machine: a loaded library keeps the
// machine it first met), the package's device-ID group, and a host that
// records what the main window would be asked to show.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/text.h"
#include "panel/core/device_activation.h"
#include "panel/core/device_sdk.h"
#include "tests/devices/device_fixture.h"
#include "tests/panel/sdk_on_machine.h"
#include "ui/application.h"
#include "ui/timer.h"

namespace test {

class RecordingHost : public panel::DeviceHost {
 public:
  void ShowDeviceState(bool active) override { shownStates.push_back(active); }
  void ShowPageControls() override {
    ++pageShows;
    if (onPageShow) onPageShow();
  }
  bool LedSwitchOn() const override { return ledOn; }
  bool PrepareMicrophoneMonitor(WORD vendorId, WORD productId) override {
    microphoneAskedFor.push_back({vendorId, productId});
    return microphoneFound && vendorId == 0x7A3C && productId == 0x721F;
  }
  bool NoiseCancellationAvailable() override {
    ++encArmingChecks;
    return true;
  }
  int SendEncButton(const panel::ButtonReport& report) override {
    encReports.push_back(report);
    encThreads.push_back(std::this_thread::get_id());
    return 0;
  }
  void Reapply3D() override { ++reapplied3D; }
  void InitializeLighting() override { ++lightingStarts; }
  void ForgetLightingThread() override { ++lightingForgotten; }
  void ShowFeatureSwitchesOff() override { ++switchesOff; }

  bool ledOn = true;
  bool microphoneFound = false;  // the headset's microphone, found by its IDs
  std::vector<std::pair<WORD, WORD>> microphoneAskedFor;
  std::vector<bool> shownStates;
  int pageShows = 0;
  std::function<void()> onPageShow;  // what happens meanwhile, as the window shows a page
  int encArmingChecks = 0;           // the ENC button is armed only where this is asked
  int reapplied3D = 0;
  int lightingStarts = 0;
  int lightingForgotten = 0;
  int switchesOff = 0;
  std::vector<panel::ButtonReport> encReports;
  std::vector<std::thread::id> encThreads;
};

class DeviceActivationTest : public DeviceTest {
 protected:
  static constexpr int kEncPin = 2;

  DeviceActivationTest() {
    EXPECT_EQ(LoadSdkOnMachine(machine_), 0);
    device = std::make_unique<panel::DeviceActivation>(
        host, timer1, panel::DeviceSettings{L"C:\\KVN\\AudioConfig.cfg", 1, kEncPin});
  }

  // Starts with the headset and its filter device: active, m_hDevice open.
  void StartActive() {
    AttachFilter();
    device->StartupActivation();
    ASSERT_TRUE(device->DeviceActive());
  }

  // Lets Timer1 come due and runs what is pending.
  void TickTimer1() {
    clock.Advance(2000);
    app.ProcessMessages();
  }

  // How many debug-output texts begin with `prefix`.
  long Logged(const std::string& prefix) {
    const auto texts = DebugLogTexts(machine_);
    return std::count_if(texts.begin(), texts.end(),
                         [&](const std::string& t) { return t.starts_with(prefix); });
  }

  base::ManualClock clock{1000};
  ui::TApplication app{clock};
  ui::TTimer timer1{nullptr};
  RecordingHost host;
  std::unique_ptr<panel::DeviceActivation> device;
};

}  // namespace test
