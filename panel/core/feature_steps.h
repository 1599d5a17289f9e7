// Where the sound pages, the profiles and the lighting join the main
// window's life: its construction and destruction, its clicks and its
// timer. The window calls each step at its place; a step whose page is not
// built yet does nothing.
#pragma once

namespace panel {

class FeatureSteps {
 public:
  // Construction, in the window's order.
  void PrepareEqualizer() {}          // the default configuration image and the four presets
  void LoadDefaultProfile() {}        // [Version] DefaultIni 1
  void PrepareMicrophone() {}         // the microphone page's start values
  void ApplyVirtual71Defaults() {}    // virtual 7.1 from the default profile
  void LoadLastProfile() {}           // false when there is none
  bool HasLastProfile() const { return false; }
  void ReadVoiceSettingsFromDevice() {}  // noise cancellation and VoiceMagic, without a last profile
  void ReadSoundFromDeviceMemory() {}    // equalizer and 3D sound, when the profile says so
  void InitializeLighting() {}

  // Destruction, while a device handle can still be opened.
  void SaveLastProfile() {}
  void CloseTestSound() {}
  void ResetSoundOnDevice() {}     // equalizer preset, equalizer off, 3D and FBM reset, 3D off
  void SwitchVirtual71Off() {}
  void StopLighting() {}           // the effect thread's handle closed, lighting mode off

  // Clicks on the tags the features own, and the profile buttons.
  void MouseDown(int /*tag*/) {}
  void MouseUp(int /*tag*/) {}
  void OpenProfileSaveDialog() {}
  void OpenProfileLoadDialog() {}
  // Every left-button and move message of the application, for the sliders:
  // true when a slider took it.
  bool SliderMouse(unsigned /*message*/, int /*screenX*/, int /*screenY*/) { return false; }

  // The microphone page's capture.
  void StartMicrophoneCapture() {}
  void StopMicrophoneCapture() {}
  // The held virtual speaker motion, one step every 20 ms.
  void AdvanceSpeakerMotion() {}
  // After a skin change: the feature displays and the speakers at the new radius.
  void RefreshDisplays() {}
};

}  // namespace panel
