// Where the sound pages, the profiles and the lighting join the main
// window's life: its construction and destruction, its clicks, its timer
// and the handlers its form file names for them. The window calls each step
// at its place; a step whose page is not built yet does nothing. (The
// device's own steps are DeviceHost's.)
#pragma once

#include "panel/core/device_host.h"
#include "panel/lighting/led_page.h"
#include "panel/profile/sound_profiles.h"
#include "panel/sound/bee_test.h"
#include "panel/sound/enc.h"
#include "panel/sound/eq_record.h"
#include "panel/sound/equalizer.h"
#include "panel/sound/microphone.h"
#include "panel/sound/sound_3d.h"
#include "panel/sound/sound_field.h"
#include "panel/sound/sound_window.h"
#include "panel/sound/virtual71.h"
#include "panel/sound/voice_magic.h"
#include "platform/session.h"
#include "ui/forms.h"

namespace panel {

class FeatureSteps {
 public:
  explicit FeatureSteps(SoundWindow& window);

  // The handlers the form file names for the features' own controls (the
  // reset buttons, the ENC and VoiceMagic buttons, the LED page, the test
  // sound's timers), bound to the features that own them.
  void RegisterHandlers(ui::TForm& form);
  // The package configuration's keys, read by the window before the steps.
  void Configure(const SoundSettings& settings) { settings_ = settings; }

  // Construction, in the window's order.
  void PrepareEqualizer();           // the default configuration image and the four presets
  void LoadDefaultProfile() { profiles_.ApplyDefaultProfile(); }  // [Version] DefaultIni is 1
  void SetSoundDefaults();           // 3D defaults, effect 1 "Nothing", the speaker positions
  void SwitchVirtual71OffAtStart();  // an active device: virtual 7.1 off inside the filter's requests
  void ApplyVirtual71Defaults();     // virtual 7.1 from the default profile
  void HideTestSoundPicture();
  bool LoadLastProfile() { return profiles_.LoadLastProfile(); }  // false: there is none
  void ReadVoiceSettingsFromDevice();       // noise cancellation and VoiceMagic, without a last profile
  void ReadSoundFromDeviceMemory();         // equalizer and 3D sound, when the profile says so

  // Activation of a device that arrived or was found by Timer1.
  void ReapplyEqualizer();
  void Reapply3D();
  // Virtual 7.1's target from the default profile, shown; then sent with
  // the speakers and the scale factor (inside the filter's requests).
  void ChooseVirtual71Target();
  void SendVirtual71Target();
  // Noise cancellation and VoiceMagic from the registry and sent (with a
  // device; VoiceMagic only with noise cancellation), then their pages shown.
  void RefreshNoiseCancellation();
  bool NoiseCancellationAvailable() const { return enc_.Available(); }
  void RefreshVoiceMagic();
  // Their pages shown at the state (a page switch).
  void ShowNoiseCancellation() { enc_.ShowEnc(); }
  void ShowVoiceMagic() { voiceMagic_.ShowVoiceMagic(); }
  // A changed report of the armed hardware ENC button.
  int SendEncButton(const ButtonReport& report) { return enc_.SendEncButton(report); }
  // Removal: the switches shown off (VoiceMagic stored off), effect "Nothing" shown.
  void ShowSoundSwitchesOff();

  // Destruction, while a device handle can still be opened.
  void SaveLastProfile() { profiles_.SaveLastProfile(); }
  void CloseTestSound();
  void ResetSoundOnDevice();  // the preset's defaults, equalizer off, 3D and FBM reset, 3D off
  void SwitchVirtual71Off();
  void StopLighting() { led_.SwitchLEDEffectsOff(); }  // the effect thread ended, lighting mode off

  // Clicks on the tags the features own, and the profile buttons.
  void MouseDown(int tag);
  void MouseUp(int /*tag*/) {}
  void OpenProfileSaveDialog() { profiles_.SaveUserProfile(); }
  void OpenProfileLoadDialog() { profiles_.LoadUserProfile(); }
  // Every left-button and move message of the application, for the sliders
  // (a drag goes on outside its slider): true when the message is used up.
  bool SliderMouse(const MSG& message);

  // The microphone page's capture (stopped too when the window ends), and
  // its filled buffers (MM_WIM_DATA).
  void StartMicrophoneCapture() { microphone_.StartCapture(); }
  void StopMicrophoneCapture() { microphone_.StopCapture(); }
  void MicrophoneData(LPARAM header) { microphone_.LevelMeterData(reinterpret_cast<const WAVEHDR*>(header)); }
  // The microphone at activation and removal (DeviceHost's steps).
  bool PrepareMicrophoneMonitor(WORD vendorId, WORD productId) {
    return microphone_.PrepareMonitor(vendorId, productId);
  }
  void ResetMicrophoneSwitches() { microphone_.ResetSwitches(); }
  void ReleaseCaptureEndpoint() { microphone_.ReleaseEndpoint(); }
  void ForgetCaptureDevice() { microphone_.ForgetCaptureDevice(); }
  // The held virtual speaker motion, one step every 20 ms.
  void AdvanceSpeakerMotion();
  // After a skin change: the feature displays at their values.
  void RefreshDisplays();
  // After a skin change: the speakers at the new circle, `factor` times as far out.
  void RescaleSpeakers(double factor);

  // Lighting: started at the first activation of the run, its effect thread
  // ended when the device is gone.
  void InitializeLighting() { led_.InitMultiColorLED(); }
  void ForgetLightingThread() { led_.ForgetEffectThread(); }
  // The LED page at the state, and the state sent (the page tab's click).
  void RefreshLedPage() { led_.RefreshLEDPage(); }
  // A newly loaded skin's lighting numbers and default colours, its swatch
  // colours, and the LED page's pictures once it is applied.
  void TakeSkinLighting(const SkinNumbers& numbers) { led_.TakeSkin(numbers); }
  std::array<ui::TColor, kSwatchKeys.size()> SwatchColours() const { return led_.SwatchColours(); }
  void RefreshLedPictures() { led_.RefreshLEDSwatches(); }
  int LedPageMode() const { return led_.PageMode(); }

 private:
  // Equalizer and 3D sound from the device's memory, when the last profile
  // said so: true when it did.
  bool SyncEqualizerFromMemory();
  bool Sync3DFromMemory();
  // RESET on the equalizer page, which ends with the 3D switch.
  void ResetEqualizer();
  void Toggle3D();
  // Switching 3D on switches virtual 7.1 off when the two exclude each other.
  void SwitchVirtual71OffFor3D();
  // 7ch1-EN; switching it on switches 3D sound off when the two exclude each other.
  void ToggleVirtual71();
  // The ENC and VoiceMagic controls act with a device that has noise
  // cancellation; without it they warn.
  bool EncControlsUsable();
  void RegisterEncHandlers(ui::TForm& form);
  // A left-button press on a slider or bar: true when it belongs to one.
  bool PressSlider(const ui::TControl& control, int cursorY);

  SoundWindow& window_;
  SoundSettings settings_;
  ConfigImage image_{};
  Equalizer equalizer_;
  Sound3D sound3D_;
  SoundField soundField_;
  Microphone microphone_;
  Virtual71 virtual71_;
  NoiseCancellation enc_;
  VoiceMagic voiceMagic_;
  BeeTest bee_;
  LedPage led_;
  // The default profile's switches and the last loaded profile's virtual
  // 7.1 switch, which activation turns on while the virtual 7.1 page is shown.
  SoundProfiles profiles_;
};

}  // namespace panel
