/*
 * Keeps the panel's idea of the active device in step with the hardware, at startup, on arrivals,
 * on timer ticks and on removals. The activating paths find the IDs, make the device the SDK's
 * active one and test whether it responds. Arrival and timer then push the panel's settings
 * through ReapplyDeviceSettings, whereas startup shows the state and leaves the settings alone.
 * m_hDevice is opened at startup only, and while it is open arrivals end early. Reapplying pumps
 * messages, so a removal can run in the middle of it.
 */
#include "panel/core/device_activation.h"

#include <utility>

#include "common/trace.h"
#include "panel/core/device_audio_command.h"
#include "panel/core/device_sdk.h"
#include "panel/core/direct_device.h"
#include "platform/sync.h"
#include "ui/application.h"

namespace panel {
namespace {

constexpr unsigned kTimer1Interval = 2000;
constexpr int kArrivalProbes = 5;
constexpr int kTimerProbes = 10;

int SetActiveDevice(WORD vendorId, WORD productId) {
  return DeviceSdk().fnDLLKV_SetActive_Device(vendorId, productId);
}

void TraceSetActiveFailure(int result) { Trace(L"***** fnDLLKV_SetActive_Device, ret = %d *****\n", result); }

}  // namespace

DeviceActivation::DeviceActivation(DeviceHost& host, ui::TTimer& timer1, DeviceSettings settings)
    : host_(host), timer1_(timer1), settings_(std::move(settings)), buttons_(host, settings_.encGpio) {
  timer1_.SetEnabled(false);
  timer1_.SetInterval(kTimer1Interval);
  timer1_.OnTimer = [this](ui::TObject*) { Timer1Timer(); };
}

DeviceActivation::~DeviceActivation() {
  // The timer is held by reference and its handler captures this object, so the handler is
  // detached before the object goes.
  timer1_.OnTimer = nullptr;
  if (m_hDevice) CloseHandle(m_hDevice);
}

bool DeviceActivation::FindDevice() {
  std::wstring hardwareId;
  const bool found = SearchDevicePresent(settings_.configPath, &hardwareId) == 1;
  // The IDs are overwritten only on success, so after a failed search HandleDeviceRemoval still
  // compares with the device found last.
  if (found) ParseVidPid(hardwareId, &vendorId_, &productId_);
  return found;
}

// Without a HID handle this starts Timer1 itself. When the device opens but refuses every probe,
// the timer and the shown state stay as they were.
bool DeviceActivation::DeviceReady(int probes) {
  const HANDLE device = OpenHidDevice(vendorId_, productId_);
  if (!device) {
    timer1_.SetEnabled(true);
    ShowState(false);
    return false;
  }
  CloseHandle(device);
  for (int i = 0; i < probes; ++i) {
    // The probe is a real command: a device that passes has just had noise cancellation switched
    // off, and RefreshNoiseCancellation follows later in ReapplyDeviceSettings.
    if (KVN_AudioSetOnOff(kAudioGroupEnc, kAudioOperationOnOff, 0) == 0) return true;
  }
  return false;
}

void DeviceActivation::ShowState(bool active) {
  deviceActive_ = active;
  // Showing the inactive state leaves deviceSync_ alone, which is why the removal handler clears
  // it separately. Showing the active state turns it on again even after StopSync.
  if (active) deviceSync_ = true;
  host_.ShowDeviceState(active);
}

void DeviceActivation::PrepareMicrophone() {
  if (!microphoneReady_ && host_.PrepareMicrophoneMonitor(vendorId_, productId_)) microphoneReady_ = true;
}

void DeviceActivation::StartupActivation() {
  std::wstring hardwareId;
  if (SearchDevicePresent(settings_.configPath, &hardwareId) != 1)
    SearchDevicePresent(settings_.configPath, &hardwareId);
  ParseVidPid(hardwareId, &vendorId_, &productId_);  // nothing found: both 0
  // The result of the second attempt is not looked at; the HID handle and the filter probe below
  // decide whether the device counts as active.
  if (const int result = SetActiveDevice(vendorId_, productId_); result != 0) {
    TraceSetActiveFailure(result);
    Sleep(10);
    SetActiveDevice(vendorId_, productId_);
  }
  m_hDevice = OpenHidDevice(vendorId_, productId_);
  // The handle can be open while the probe fails. The device is then inactive with m_hDevice set,
  // arrivals return early, and Timer1 is what activates it.
  const bool active = m_hDevice && ProbeFilterDevice(vendorId_, productId_) == 0;
  ShowState(active);
  if (!active) timer1_.SetEnabled(true);
}

void DeviceActivation::HandleDeviceArrival() {
  TraceText(L"DeviceArrival1");
  Sleep(10);
  PrepareMicrophone();
  host_.ResetMicrophoneSwitches();
  // An open startup handle means the device is already followed. Arrivals are reported for every
  // interface class, so without this test an unrelated device would trigger a full reapply.
  if (m_hDevice) {
    TraceText(L"m_hDevice != NULL");
    return;
  }
  if (!FindDevice()) {
    TraceText(L"bResult = 0");
    return;
  }
  if (const int result = SetActiveDevice(vendorId_, productId_); result != 0) TraceSetActiveFailure(result);
  // A device that does not take the command yet stays inactive until the
  // next notification (or Timer1, if it already runs).
  if (!DeviceReady(kArrivalProbes)) return;
  // Unlike at startup, a failed filter probe does not keep the device inactive here; success is
  // merely traced.
  if (ProbeFilterDevice(vendorId_, productId_) == 0)
    TraceText(L"***** KVN_Set_DEVICE_SYMBOLIC_NAME Success *****");
  ShowState(true);
  ReapplyDeviceSettings(Reapply::Arrival);
}

void DeviceActivation::Timer1Timer() {
  TraceText(L"DeviceArrivalforTimer1");
  if (!FindDevice()) {
    TraceText(L"SearchDevicePresent = 0");
    return;
  }
  if (SetActiveDevice(vendorId_, productId_) != 0) SetActiveDevice(vendorId_, productId_);
  // Leaving here keeps the timer enabled, so the whole search runs again at a later tick, 2000 ms
  // apart.
  if (!DeviceReady(kTimerProbes)) return;
  ShowState(true);
  PrepareMicrophone();
  host_.ResetMicrophoneSwitches();
  ReapplyDeviceSettings(Reapply::Timer);
  timer1_.SetEnabled(false);
}

void DeviceActivation::HandleDeviceRemoval(const GUID& interfaceClass, const std::wstring& name) {
  if (!IsEqualGUID(interfaceClass, kHidInterfaceClass)) return;
  WORD vendorId = 0, productId = 0;
  ParseVidPid(name, &vendorId, &productId);
  // The comparison is by IDs, not by path. The IDs stay in place after the removal.
  if (vendorId != vendorId_ || productId != productId_) return;
  ShowState(false);
  deviceSync_ = false;
  microphoneReady_ = false;
  // The SDK's scan keeps polling and picks the device up when it returns,
  // also when Timer1, which does not register the scan, activates it.
  buttons_.Disarm();
  host_.ShowFeatureSwitchesOff();
  host_.ShowPageControls();
  // The lighting's effect thread ends with every removal, also of a device
  // that arrived after the start (whose handle was closed at once), so that
  // it never writes to a headset that is gone.
  host_.ForgetLightingThread();
  if (m_hDevice) {
    CloseHandle(m_hDevice);
    m_hDevice = nullptr;
    host_.ReleaseCaptureEndpoint();
    host_.ForgetCaptureDevice();
    activationCount_ = 0;
  }
}

void DeviceActivation::ArmEncButton() {
  if (!host_.NoiseCancellationAvailable() || settings_.encButtonMode != 1) return;
  // The pin has to be set up before the scan starts; if the SDK refuses, no scan is registered.
  if (const int result = DeviceSdk().fnDLLKV_SetGpioModeEx_ById(settings_.encGpio, 0, 0); result != 0) {
    Trace(L"***** fnDLLKV_SetGpioModeEx_ById, ret = %d *****\n", result);
    return;
  }
  buttons_.StartScan(vendorId_, productId_);
}

void DeviceActivation::ApplyLedSwitch() {
  const HANDLE device = OpenHidDevice(vendorId_, productId_);
  if (!device) return;
  // All zeros, so writing the array unchanged sets every pin low.
  BYTE levels[kGpioPinCount] = {};
  if (host_.LedSwitchOn()) {
    ReadGpioPins(device, levels);  // on: read, nothing changes
  } else {
    WriteGpioPins(device, levels);
  }
  ClearCommandReport(device);
  CloseHandle(device);
}

void DeviceActivation::ReapplyDeviceSettings(Reapply form) {
  ApplyLedSwitch();
  host_.ReleaseCaptureEndpoint();
  host_.RefreshNoiseCancellation();
  if (form == Reapply::Arrival) ArmEncButton();
  host_.RefreshVoiceMagic();
  host_.ShowPageControls();
  // Other handlers run inside this call, including HandleDeviceRemoval, which may set
  // deviceActive_ to false. The remaining steps still run, and the last line therefore shows the
  // member's value instead of assuming true.
  ui::Application().ProcessMessages();
  host_.ReapplyEqualizer();
  if (form == Reapply::Arrival) host_.Reapply3D();
  host_.ChooseVirtual71Target();
  host_.ShowPageControls();
  DWORD value = 0;
  FilterBeginRequest(&value);
  host_.SendVirtual71Target();
  value = 0;
  FilterEndRequest(0, &value);
  // Only the step from 0 to 1 initialises the lighting; a second activation counts to 2 and skips
  // it, until a removal with m_hDevice open sets the count back to 0.
  if (++activationCount_ == 1) host_.InitializeLighting();
  host_.ShowPageControls();
  // A removal handled among the messages processed above has the last word.
  ShowState(deviceActive_);
}

}  // namespace panel
