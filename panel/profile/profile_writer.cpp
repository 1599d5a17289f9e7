#include "panel/profile/profile_writer.h"

#include <cwchar>
#include <iterator>

#include "platform/files.h"
#include "platform/profile.h"

namespace panel {
namespace {

// The [Virtual7ch1] keys in the profile's order, by channel (L, R, C, SUB,
// LS, RS, LB, RB are 0 to 7).
struct SpeakerKey {
  const wchar_t* name;
  int channel;
};
constexpr SpeakerKey kSpeakerKeys[] = {{L"C", 2},  {L"L", 0},  {L"LS", 4},  {L"LB", 6},
                                       {L"RB", 7}, {L"RS", 5}, {L"SUB", 3}, {L"R", 1}};

class KeyWriter {
 public:
  explicit KeyWriter(std::wstring file) : file_(std::move(file)) {}
  void Text(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
    if (!WritePrivateProfileStringW(section, key, value.c_str(), file_.c_str())) ok_ = false;
  }
  void Number(const wchar_t* section, const wchar_t* key, int value) { Text(section, key, std::to_wstring(value)); }
  bool Ok() const { return ok_; }

 private:
  std::wstring file_;
  bool ok_ = true;
};

std::wstring PresetText(const EqRecord& record, bool enable) {
  wchar_t text[96];
  std::swprintf(text, std::size(text), L"0x%X,0x%X,0x%X,0x%X,0x%X,%d", record.band[0], record.band[1],
                record.band[2], record.band[3], record.band[4], enable ? 1 : 0);
  return text;
}

// The four presets, each loaded into the working record (nothing goes to
// the chip while saving), then the shown preset loaded back.
void WriteEqualizer(KeyWriter& out, Equalizer& equalizer) {
  equalizer.SetSavingProfile(true);
  const int shown = equalizer.Preset();
  for (int preset = 1; preset <= 4; ++preset) {
    equalizer.LoadEqPreset(preset);
    const std::wstring key = L"S" + std::to_wstring(preset);
    out.Text(L"EQ", key.c_str(), PresetText(equalizer.Record(), equalizer.Enabled()));
  }
  equalizer.LoadEqPreset(shown);
  out.Number(L"EQ", L"EQEN", equalizer.Enabled());
  out.Number(L"EQ", L"EQFromEEPROM", equalizer.FromEeprom());
  equalizer.SetSavingProfile(false);
}

void Write3D(KeyWriter& out, const Sound3D& sound3D) {
  const D3Record& record = sound3D.Record();
  out.Number(L"3D", L"LeftAlpha", record.leftAlpha);
  out.Number(L"3D", L"LeftBeta", record.leftBeta);
  out.Number(L"3D", L"RightAlpha", record.rightAlpha);
  out.Number(L"3D", L"RightBeta", record.rightBeta);
  out.Number(L"3D", L"FBM", sound3D.FbmOn());
  out.Number(L"3D", L"3DEN", sound3D.Enabled());
  out.Number(L"3D", L"3DFromEEPROM", sound3D.FromEeprom());
}

void WriteSpeakers(KeyWriter& out, const Virtual71& virtual71) {
  for (const SpeakerKey& key : kSpeakerKeys) {
    const ui::TImage* icon = virtual71.Icon(key.channel);
    if (!icon) continue;
    out.Text(L"Virtual7ch1", key.name, std::to_wstring(icon->Left()) + L"," + std::to_wstring(icon->Top()));
  }
  out.Number(L"Virtual7ch1", L"7ch1EN", virtual71.Enabled());
}

void WriteLighting(KeyWriter& out, SoundWindow& window, LedPage& led) {
  out.Number(L"LED", L"LEDON", window.Shown().ledOn);
  for (const auto& [key, value] : LedProfileValues(led.State())) out.Number(L"LED", key.c_str(), value);
}

}  // namespace

std::wstring ProfileSavingPath(const std::wstring& profile) { return profile + L".saving"; }

bool WriteProfile(ProfileFeatures& features, const std::wstring& profile) {
  const std::wstring saving = ProfileSavingPath(profile);
  DeleteFileW(saving.c_str());
  KeyWriter out(saving);
  WriteEqualizer(out, features.equalizer);
  Write3D(out, features.sound3D);
  out.Number(L"Effect", L"CurrentEffect", features.soundField.Current());
  WriteSpeakers(out, features.virtual71);
  WriteLighting(out, features.window, features.led);
  out.Number(L"ENC", L"ENCEN", features.enc.On());
  out.Number(L"ENC", L"ENCValue", features.enc.Level());
  out.Number(L"VoiceMagic", L"VoiceMagicEN", features.voiceMagic.On());
  out.Number(L"VoiceMagic", L"VoiceMagicMode", features.voiceMagic.Mode());
  return out.Ok() && MoveFileExW(saving.c_str(), profile.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace panel
