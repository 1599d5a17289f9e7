// Where the sound pages, the profiles and the lighting join the main
// window's life: its construction and destruction, its clicks, its timer
// and the handlers its form file names for them. The window calls each step
// at its place; until the page that owns a step is built, the step does
// nothing. (The device's own steps are DeviceHost's.)
#pragma once

#include "platform/session.h"
#include "ui/forms.h"

namespace panel {

class FeatureSteps {
 public:
  // The handlers the form file names for the features' own controls (the
  // reset buttons, the ENC and VoiceMagic buttons, the LED page, the test
  // sound's timers), bound to the features that own them.
  void RegisterHandlers(ui::TForm& form);

  // Construction, in the window's order.
  void PrepareEqualizer() {}            // the default configuration image and the four presets
  void LoadDefaultProfile() {}          // [Version] DefaultIni is 1
  void SetSoundDefaults() {}            // 3D defaults, effect 1 "Nothing", the speaker positions
  void SwitchVirtual71OffAtStart() {}   // an active device: virtual 7.1 off inside the filter's requests
  void ApplyVirtual71Defaults() {}      // virtual 7.1 from the default profile
  void HideTestSoundPicture() {}
  bool LoadLastProfile() { return false; }  // false: there is none
  void ReadVoiceSettingsFromDevice() {}     // noise cancellation and VoiceMagic, without a last profile
  void ReadSoundFromDeviceMemory() {}       // equalizer and 3D sound, when the profile says so

  // Destruction, while a device handle can still be opened.
  void SaveLastProfile() {}
  void CloseTestSound() {}
  void ResetSoundOnDevice() {}  // the preset's defaults, equalizer off, 3D and FBM reset, 3D off
  void SwitchVirtual71Off() {}
  void StopLighting() {}  // the effect thread's handle closed, lighting mode off

  // Clicks on the tags the features own, and the profile buttons.
  void MouseDown(int /*tag*/) {}
  void MouseUp(int /*tag*/) {}
  void OpenProfileSaveDialog() {}
  void OpenProfileLoadDialog() {}
  // Every left-button and move message of the application, for the sliders
  // (a drag goes on outside its slider): true when a slider took it.
  bool SliderMouse(const MSG& /*message*/) { return false; }

  // The microphone page's capture.
  void StartMicrophoneCapture() {}
  void StopMicrophoneCapture() {}
  // The held virtual speaker motion, one step every 20 ms.
  void AdvanceSpeakerMotion() {}
  // After a skin change: the feature displays at their values.
  void RefreshDisplays() {}
};

}  // namespace panel
