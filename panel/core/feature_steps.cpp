#include "panel/core/feature_steps.h"

#include "panel/core/direct_device.h"
#include "ui/application.h"
#include "ui/std_controls.h"

namespace panel {
namespace {

constexpr int kEqEnableTag = 7;
constexpr int k3DEnableTag = 8;
constexpr int kFirstPresetTag = 9;
constexpr int kLastPresetTag = 12;
constexpr int kFbmTag = 13;

// A mouse message's point in the window's client area.
ui::TPoint ClientPoint(const MSG& message) {
  return {static_cast<short>(message.lParam & 0xFFFF), static_cast<short>((message.lParam >> 16) & 0xFFFF)};
}

}  // namespace

FeatureSteps::FeatureSteps(SoundWindow& window)
    : window_(window),
      equalizer_(window, settings_, image_),
      sound3D_(window, image_),
      soundField_(window),
      microphone_(window, settings_),
      virtual71_(window, settings_),
      enc_(window, settings_),
      voiceMagic_(window),
      bee_(window, settings_, virtual71_),
      led_(window),
      profiles_({window, settings_, equalizer_, sound3D_, soundField_, virtual71_, led_, enc_, voiceMagic_}) {}

void FeatureSteps::RegisterHandlers(ui::TForm& form) {
  form.RegisterHandler(L"EQResetImageClick", ui::TNotifyEvent([this](ui::TObject*) { ResetEqualizer(); }));
  form.RegisterHandler(L"D3ResetImageClick", ui::TNotifyEvent([this](ui::TObject*) { sound3D_.Reset3D(); }));
  form.RegisterHandler(L"ListenToDeviceCheckBoxClick", ui::TNotifyEvent([this](ui::TObject* sender) {
                         const auto* box = dynamic_cast<const ui::TCheckBox*>(sender);
                         microphone_.ListenToDeviceClicked(box && box->Checked());
                       }));
  // RESET and the motions rest while the Bee test moves the speakers.
  form.RegisterHandler(L"VirtualResetImageClick", ui::TNotifyEvent([this](ui::TObject*) {
                         if (!bee_.Checked()) virtual71_.LayoutVirtual71();
                       }));
  form.RegisterHandler(L"BeeCheckBoxClick", ui::TNotifyEvent([this](ui::TObject* sender) {
                         if (auto* box = dynamic_cast<ui::TCheckBox*>(sender))
                           bee_.SetChecked(box->Checked());
                       }));
  form.RegisterHandler(L"BeeTimerTimer", ui::TNotifyEvent([this](ui::TObject*) { bee_.AdvanceBee(); }));
  form.RegisterHandler(L"BeePlayTimerTimer", ui::TNotifyEvent([this](ui::TObject*) { bee_.LoopSound(); }));
  RegisterEncHandlers(form);
  led_.RegisterHandlers(form);
}

void FeatureSteps::RegisterEncHandlers(ui::TForm& form) {
  form.RegisterHandler(L"ENCFunctionImageClick", ui::TNotifyEvent([this](ui::TObject*) {
                         if (EncControlsUsable()) enc_.ToggleFunction();
                       }));
  // The slider's own events carry the cursor in the slider's coordinates.
  form.RegisterHandler(
      L"ENCSliderImageMouseDown",
      ui::TMouseEvent([this](ui::TObject* sender, ui::TMouseButton, ui::TShiftState, int, int y) {
        const auto* slider = dynamic_cast<const ui::TControl*>(sender);
        if (slider && EncControlsUsable()) enc_.PressSlider(slider->FormRect().Top + y);
      }));
  form.RegisterHandler(L"ENCSliderImageMouseMove",
                       ui::TMouseMoveEvent([this](ui::TObject* sender, ui::TShiftState, int, int y) {
                         if (const auto* slider = dynamic_cast<const ui::TControl*>(sender))
                           enc_.DragTo(slider->FormRect().Top + y);
                       }));
  form.RegisterHandler(L"ENCSliderImageMouseUp",
                       ui::TMouseEvent([this](ui::TObject*, ui::TMouseButton, ui::TShiftState, int, int) {
                         enc_.ReleaseSlider();
                       }));
  form.RegisterHandler(L"VMFunctionImageClick", ui::TNotifyEvent([this](ui::TObject*) {
                         if (EncControlsUsable()) voiceMagic_.ToggleFunction();
                       }));
  const wchar_t* voices[kVoiceCount] = {L"VMEffectNoneImageClick", L"VMEffect1ImageClick",
                                        L"VMEffect2ImageClick", L"VMEffect3ImageClick",
                                        L"VMEffect4ImageClick"};
  for (int mode = 0; mode < kVoiceCount; ++mode) {
    form.RegisterHandler(voices[mode], ui::TNotifyEvent([this, mode](ui::TObject*) {
                           if (EncControlsUsable()) voiceMagic_.SelectVoice(mode);
                         }));
  }
}

bool FeatureSteps::EncControlsUsable() {
  if (!window_.DeviceActive()) return false;
  if (!enc_.Available()) {
    window_.WarnFeatureUnavailable();
    return false;
  }
  return true;
}

void FeatureSteps::PrepareEqualizer() {
  equalizer_.InitEqDefaults();
  equalizer_.ShowEqPreset(equalizer_.Preset() - 1);
}

// The 3D sliders show the record's values from the start.
void FeatureSteps::SetSoundDefaults() {
  sound3D_.Begin();
  sound3D_.Show3D();
  soundField_.ShowEffect(kEffectNothing);
  virtual71_.TakeIconPositions();
  virtual71_.UpdateSpeakerTimer();  // no motion held yet
}

void FeatureSteps::SwitchVirtual71OffAtStart() {
  DWORD value = 0;
  FilterBeginRequest(&value);
  virtual71_.SetEnabled(false);
  virtual71_.SendOnOff(false);
  virtual71_.ComputeSpeakerPolar(false);
  virtual71_.SendVirtual71();
  FilterEndRequest(0, &value);
}

void FeatureSteps::ApplyVirtual71Defaults() { virtual71_.LayoutVirtual71(); }

void FeatureSteps::HideTestSoundPicture() { bee_.HidePicture(); }

// The device's memory is read twice in a row, as the device wants it.
bool FeatureSteps::SyncEqualizerFromMemory() {
  if (!equalizer_.FromEeprom()) return false;
  equalizer_.SyncEqFromDevice();
  equalizer_.SyncEqFromDevice();
  return true;
}

bool FeatureSteps::Sync3DFromMemory() {
  if (!sound3D_.FromEeprom()) return false;
  sound3D_.Sync3DFromDevice(equalizer_.Eeprom3D());
  sound3D_.Sync3DFromDevice(equalizer_.Eeprom3D());
  return true;
}

void FeatureSteps::ReadVoiceSettingsFromDevice() {
  RefreshNoiseCancellation();
  RefreshVoiceMagic();
}

void FeatureSteps::RefreshNoiseCancellation() { enc_.Refresh(); }

void FeatureSteps::RefreshVoiceMagic() { voiceMagic_.Refresh(enc_.Available()); }

void FeatureSteps::ReadSoundFromDeviceMemory() {
  SyncEqualizerFromMemory();
  Sync3DFromMemory();
}

void FeatureSteps::ReapplyEqualizer() {
  if (!SyncEqualizerFromMemory() && profiles_.Defaults().eqEnable) {
    equalizer_.SetEnabled(true);
    equalizer_.SetEQOnOff(true);
  }
}

void FeatureSteps::Reapply3D() {
  if (!Sync3DFromMemory() && profiles_.Defaults().d3Enable) {
    sound3D_.SetEnabled(true);
    sound3D_.Set3DOnOff(true);
  }
}

void FeatureSteps::ChooseVirtual71Target() {
  virtual71_.SetEnabled(profiles_.Defaults().v71Enable && !(settings_.exclusive3DV71 == 1 && sound3D_.Enabled()));
  virtual71_.ShowEnable();
}

// Each call is tried once more when the device refuses it.
void FeatureSteps::SendVirtual71Target() {
  const bool on = virtual71_.Enabled();
  if (virtual71_.SendOnOff(on) != 0) virtual71_.SendOnOff(on);
  virtual71_.ComputeSpeakerPolar(false);
  if (virtual71_.SendVirtual71() != 0) virtual71_.SendVirtual71();
  if (virtual71_.SendScalar() != 0) virtual71_.SendScalar();
  if (window_.Shown().page == kVirtual71Page && profiles_.LastVirtual71()) {
    virtual71_.SetEnabled(true);
    virtual71_.ShowEnable();
    virtual71_.SendOnOff(true);
  }
}

void FeatureSteps::ShowSoundSwitchesOff() {
  equalizer_.ShowOff();
  sound3D_.ShowOff();
  soundField_.ShowEffect(kEffectNothing);
  microphone_.ShowOff();
  virtual71_.ShowOff();
  enc_.ShowOff();
  voiceMagic_.SwitchOffForRemoval();
}

void FeatureSteps::CloseTestSound() { bee_.CloseSound(); }

void FeatureSteps::SwitchVirtual71Off() {
  virtual71_.SetEnabled(false);
  virtual71_.SendOnOff(false);
}

void FeatureSteps::AdvanceSpeakerMotion() {
  if (!bee_.Checked()) virtual71_.AdvanceMotion();
}

void FeatureSteps::ResetSoundOnDevice() {
  ResetEqualizer();
  equalizer_.SetEQOnOff(false);
  sound3D_.Reset3D();
  sound3D_.SetFbm(true);
  sound3D_.Set3DOnOff(false);
}

void FeatureSteps::ResetEqualizer() {
  if (equalizer_.ResetEq()) sound3D_.Set3DOnOff(sound3D_.Enabled());
}

void FeatureSteps::Toggle3D() {
  if (sound3D_.ToggleEnable() && settings_.exclusive3DV71 == 1) SwitchVirtual71OffFor3D();
  sound3D_.ApplyEnable();
}

void FeatureSteps::SwitchVirtual71OffFor3D() { virtual71_.SwitchOffFor3D(); }

void FeatureSteps::ToggleVirtual71() {
  if (virtual71_.ToggleEnable() && settings_.exclusive3DV71 == 1) sound3D_.SwitchOffForVirtual71();
  virtual71_.ApplyEnable();
}

void FeatureSteps::MouseDown(int tag) {
  if (tag == kEqEnableTag) {
    equalizer_.ToggleEnable();
  } else if (tag == k3DEnableTag) {
    Toggle3D();
  } else if (tag >= kFirstPresetTag && tag <= kLastPresetTag) {
    equalizer_.SelectPreset(tag - kFirstPresetTag + 1);
  } else if (tag == kFbmTag) {
    sound3D_.ToggleFbm();
  } else if (tag == kD3AlphaLinkTag || tag == kD3BetaLinkTag) {
    sound3D_.CycleLink(tag);
  } else if (tag >= kFirstEffectTag && tag <= kLastEffectTag) {
    soundField_.SelectEffect(tag - kFirstEffectTag + 1);
  } else if (tag == kMicBoostTag) {
    microphone_.ToggleBoost();
  } else if (tag == kMicMuteTag) {
    microphone_.ToggleMute();
  } else if (tag == kMicMonitorTag) {
    microphone_.ToggleMonitor();
  } else if (tag == kVirtual71EnableTag) {
    ToggleVirtual71();
  } else if (tag == kRotateCwTag || tag == kRotateCcwTag || tag == kNarrowTag || tag == kEnlargeTag) {
    if (!bee_.Checked()) virtual71_.ToggleMotion(tag);
  }
}

bool FeatureSteps::SliderMouse(const MSG& message) {
  if (message.hwnd != window_.Form().Handle() || window_.LedDialogOpen()) return false;
  const ui::TPoint point = ClientPoint(message);
  switch (message.message) {
    case WM_LBUTTONDOWN: {
      const ui::TControl* control = window_.Form().ControlAtPos(point);
      // A speaker icon's press goes on to the window too, which warns
      // without a device.
      if (control && virtual71_.PressIcon(control->Tag(), point)) return false;
      if (control && control->Name() == L"ENCBarImage") {
        if (EncControlsUsable()) enc_.JumpTo(point.Y);
        return false;
      }
      return control && PressSlider(*control, point.Y);
    }
    case WM_MOUSEMOVE:
      equalizer_.DragTo(point.Y);
      sound3D_.DragTo(point.Y);
      microphone_.DragTo(point.Y);
      virtual71_.DragTo(point);
      return false;
    case WM_LBUTTONUP:
      equalizer_.EndDrag();
      sound3D_.EndDrag();
      microphone_.EndDrag();
      virtual71_.EndDrag();
      return false;
    default:
      return false;
  }
}

// Without a device the press gives the warning and goes no further.
bool FeatureSteps::PressSlider(const ui::TControl& control, int cursorY) {
  const int tag = control.Tag();
  const bool eqSlider = tag >= kEqFirstSliderTag && tag < kEqFirstSliderTag + kEqBands;
  const bool eqBar = (tag >= kEqFirstBarTag && tag < kEqFirstBarTag + kEqBands) ||
                     (tag >= kEqFirstBarDownTag && tag < kEqFirstBarDownTag + kEqBands);
  const bool d3Slider = tag >= kD3FirstSliderTag && tag <= kD3LastSliderTag;
  const bool micSlider = tag == kMicSliderTag;
  const bool micBar = tag == kMicBarTag || tag == kMicBarDownTag;
  const bool isSlider = &control == window_.FindImageByTag(tag);
  if (!((eqSlider || d3Slider || micSlider) && isSlider) && !eqBar && !micBar) return false;
  if (!window_.DeviceActive()) {
    window_.WarnNoDevice();
    return true;
  }
  if (eqSlider) equalizer_.PressSlider(tag - kEqFirstSliderTag, cursorY);
  if (d3Slider) sound3D_.PressSlider(tag, cursorY);
  if (eqBar) equalizer_.JumpTo(tag % 100 - kEqFirstSliderTag, cursorY);
  if (micSlider) microphone_.PressSlider(cursorY);
  if (micBar) microphone_.JumpTo(cursorY);
  return false;
}

void FeatureSteps::RefreshDisplays() {
  equalizer_.ShowEqPreset(equalizer_.Preset() - 1);
  sound3D_.Show3D();
  soundField_.ShowEffect(soundField_.Current());
  microphone_.ShowMicVolume();
  microphone_.ShowMicSwitches();
  enc_.ShowEnc();
  voiceMagic_.ShowVoiceMagic();
}

void FeatureSteps::RescaleSpeakers(double factor) { virtual71_.Rescale(factor); }

}  // namespace panel
