// What device discovery and activation need from the main window: showing
// the device state and the current page, the LED switch, and the steps that
// belong to the window's features. A feature that is not built yet leaves
// its hook as it is here: it does nothing.
#pragma once

#include <array>

#include "payloads/sdk/dllkv_sdk.h"
#include "platform/win_types.h"

namespace panel {

// The five bytes of a button report the SDK's scan hands over.
using ButtonReport = std::array<BYTE, DLLKV_BUTTON_REPORT_LENGTH>;

class DeviceHost {
 public:
  virtual ~DeviceHost() = default;

  // The device-state label and indicators as DeviceStateShown(active)
  // names them, with DisplayState::deviceActive.
  virtual void ShowDeviceState(bool active) = 0;
  // The controls of the current page (ShowPage with it).
  virtual void ShowPageControls() = 0;
  // The LED push button's switch.
  virtual bool LedSwitchOn() const = 0;

  // Microphone: look up the capture endpoint of the device with these IDs
  // and prepare the monitor (open and start the capture, read the settings,
  // stop it again unless the microphone page is shown); true when that was
  // done (an endpoint was found, or the mixer path). Asked at each
  // activation until it has once answered true.
  virtual bool PrepareMicrophoneMonitor(WORD /*vendorId*/, WORD /*productId*/) { return false; }
  // Microphone page switches off and the level meter empty.
  virtual void ResetMicrophoneSwitches() {}
  virtual void ReleaseCaptureEndpoint() {}
  // The device is gone: the capture device handle is forgotten.
  virtual void ForgetCaptureDevice() {}

  // Noise cancellation and VoiceMagic: refresh the state from the device
  // and the registry, and their pages.
  virtual void RefreshNoiseCancellation() {}
  virtual bool NoiseCancellationAvailable() { return false; }
  virtual void RefreshVoiceMagic() {}
  // The hardware ENC button's reaction to a changed report: 0 handled or
  // ignored, -1 not pressed, anything else a failure.
  virtual int SendEncButton(const ButtonReport& /*report*/) { return 0; }

  // Equalizer and 3D sound of a newly active device: from its memory when
  // the last profile says so, else switched on as the default profile says.
  virtual void ReapplyEqualizer() {}
  virtual void Reapply3D() {}
  // Virtual 7.1: choose the target state from the default profile (off
  // when 3D sound is on and the two exclude each other) and show it; then,
  // inside the filter's begin and end requests, send it with the speaker
  // positions and the scale factor, and the last profile's switch on the
  // virtual 7.1 page.
  virtual void ChooseVirtual71Target() {}
  virtual void SendVirtual71Target() {}

  // Lighting: started at the first activation after a removal; its effect
  // thread's handle forgotten when the device is gone.
  virtual void InitializeLighting() {}
  virtual void ForgetLightingThread() {}

  // The device is gone: equalizer, 3D, virtual 7.1, microphone mute and
  // monitor, VoiceMagic and noise cancellation shown off, effect "Nothing".
  virtual void ShowFeatureSwitchesOff() {}
};

}  // namespace panel
