// The active device: found when the main window is built, followed through
// arrivals and removals, looked for every two seconds while none is active
// (Timer1), and brought up to the panel's settings each time it becomes
// active. The main window owns one and routes its device notifications
// (device_notifications.h) and its Timer1 here; the features read the
// device state from it.
#pragma once

#include <string>

#include "panel/core/device_button_reports.h"
#include "panel/core/device_discovery.h"
#include "panel/core/device_host.h"
#include "platform/guid.h"
#include "ui/timer.h"

namespace panel {

struct DeviceSettings {
  std::wstring configPath;  // the package copy of AudioConfig.cfg, for [USB_VID_PID]
  int encButtonMode = 0;    // [DefaultSet] EncButtonMode
  int encGpio = 0;          // [DefaultSet] EncGpio
};

class DeviceActivation {
 public:
  // Takes over the window's Timer1: 2000 ms, disabled, its ticks to Timer1Timer.
  DeviceActivation(DeviceHost& host, ui::TTimer& timer1, DeviceSettings settings);
  // Closes m_hDevice; the button scan stops with it.
  ~DeviceActivation();
  DeviceActivation(const DeviceActivation&) = delete;
  DeviceActivation& operator=(const DeviceActivation&) = delete;

  // The main window's construction: search (twice if need be), make the
  // device the SDK's active one, keep a HID handle open (m_hDevice) and
  // probe the filter device; active only with both. Inactive: Timer1 runs.
  void StartupActivation();
  // Any device interface arrived.
  void HandleDeviceArrival();
  // A device interface went; only the active device's HID interface counts.
  void HandleDeviceRemoval(const GUID& interfaceClass, const std::wstring& name);
  // Timer1's tick: the search again, without the filter probe.
  void Timer1Timer();
  // With noise cancellation available and EncButtonMode 1: the ENC pin an
  // input, and the button scan handing its reports to OnHidButtonData.
  void ArmEncButton();
  // Until it has once been done: the device's capture endpoint looked up
  // and the microphone monitor prepared (the window's construction does it
  // too, beside each activation).
  void PrepareMicrophone();

  bool DeviceActive() const { return deviceActive_; }
  // Feature changes are written to the chip.
  bool DeviceSync() const { return deviceSync_; }
  // Changes stay in the panel until the next activation.
  void StopSync() { deviceSync_ = false; }
  WORD ActiveVendorId() const { return vendorId_; }
  WORD ActiveProductId() const { return productId_; }
  bool MicrophoneReady() const { return microphoneReady_; }
  bool EncButtonArmed() const { return buttons_.EncButtonArmed(); }
  // The panel's LED switch through the GPIO pins: off sets them all low,
  // on only reads them.
  void ApplyLedSwitch();

 private:
  enum class Reapply { Arrival, Timer };
  // The search, into the active IDs: true when a device was found.
  bool FindDevice();
  // The found device opens over HID (the handle is closed again) and takes
  // DLLKV_AudioCommand switching ENC off, tried up to `probes` times.
  // Without a HID handle Timer1 runs and the inactive state is shown.
  bool DeviceReady(int probes);
  void ShowState(bool active);
  void ReapplyDeviceSettings(Reapply form);

  DeviceHost& host_;
  ui::TTimer& timer1_;
  DeviceSettings settings_;
  ButtonReports buttons_;
  WORD vendorId_ = kDefaultVendorId;
  WORD productId_ = kDefaultProductId;
  HANDLE m_hDevice = nullptr;  // open only when found while the window was built
  bool deviceActive_ = false;
  bool deviceSync_ = false;
  bool microphoneReady_ = false;
  int activationCount_ = 0;  // since the last removal of m_hDevice's device
};

}  // namespace panel
