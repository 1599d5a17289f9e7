#include "panel/profile/profile_apply.h"

#include "panel/look/split_items.h"
#include "panel/profile/profile_number.h"
#include "ui/sysutils.h"

namespace panel {
namespace {

// A switch or flag: absent gives off, text that is no number keeps `current`.
bool ProfileSwitch(const std::wstring& profile, const wchar_t* section, const wchar_t* key, bool current) {
  const std::wstring text = ReadProfileText(profile, section, key);
  if (text.empty()) return false;
  const std::optional<int> value = ProfileNumber(text);
  return value ? *value != 0 : current;
}

void ApplyEqualizer(Equalizer& equalizer, const std::wstring& profile) {
  equalizer.SetFromEeprom(ProfileSwitch(profile, L"EQ", L"EQFromEEPROM", equalizer.FromEeprom()));
  const int shown = equalizer.Preset() - 1;
  for (int slot = 0; slot < 4; ++slot) {
    const std::wstring key = L"S" + std::to_wstring(slot + 1);
    equalizer.ApplyEqPresetText(SplitItems(ReadProfileText(profile, L"EQ", key.c_str())), slot, shown);
  }
  equalizer.SetEnabled(ProfileSwitch(profile, L"EQ", L"EQEN", equalizer.Enabled()));
  equalizer.WriteEqEnableRegister(equalizer.Enabled());
  equalizer.SetEQOnOff(equalizer.Enabled());
  equalizer.ShowEqPreset(shown);
}

void Apply3D(Sound3D& sound3D, const std::wstring& profile) {
  sound3D.SetEnabled(ProfileSwitch(profile, L"3D", L"3DEN", sound3D.Enabled()));
  sound3D.Set3DOnOff(sound3D.Enabled());
  sound3D.ShowSwitches();
  sound3D.Show3D();
  sound3D.SetFromEeprom(ProfileSwitch(profile, L"3D", L"3DFromEEPROM", sound3D.FromEeprom()));
}

void ApplyEffect(SoundField& soundField, const std::wstring& profile) {
  const std::optional<int> effect = ReadProfileNumber(profile, L"Effect", L"CurrentEffect");
  if (effect && *effect >= kEffectNothing && *effect <= kLastEffectTag - kFirstEffectTag + 1)
    soundField.SelectEffect(*effect);
}

bool ApplyVirtual71(Virtual71& virtual71, const Sound3D& sound3D, const SoundSettings& settings,
                    const std::wstring& profile) {
  if (const std::optional<int> on = ReadProfileNumber(profile, L"Virtual7ch1", L"7ch1EN"))
    virtual71.SetEnabled(*on != 0);
  if (settings.exclusive3DV71 == 1 && sound3D.Enabled()) virtual71.SetEnabled(false);
  virtual71.PlaceIconsFrom(profile);
  virtual71.ShowEnable();
  virtual71.ComputeSpeakerPolar(true);
  virtual71.SendOnOff(virtual71.Enabled());
  virtual71.SendVirtual71();
  return virtual71.Enabled();
}

// LEDON, when given, is the window's LED switch; the page's keys follow. A
// key that is no number ends the page's reading there. The page then shows
// and sends what it holds.
void ApplyLighting(SoundWindow& window, LedPage& led, const std::wstring& profile) {
  if (const std::optional<int> on = ReadProfileNumber(profile, L"LED", L"LEDON")) window.SetLedSwitch(*on != 0);
  try {
    led.LoadLEDUI(profile);
  } catch (const ui::EConvertError&) {
  }
  led.RefreshLEDPage();
}

}  // namespace

bool ApplyProfile(ProfileFeatures& features, const std::wstring& profile) {
  if (!features.window.DeviceActive()) features.window.StopDeviceSync();
  ApplyEqualizer(features.equalizer, profile);
  Apply3D(features.sound3D, profile);
  ApplyEffect(features.soundField, profile);
  const bool virtual71 = ApplyVirtual71(features.virtual71, features.sound3D, features.settings, profile);
  ApplyLighting(features.window, features.led, profile);
  features.enc.Refresh();
  features.voiceMagic.Refresh(features.enc.Available());
  features.window.ShowCurrentPage();
  return virtual71;
}

}  // namespace panel
