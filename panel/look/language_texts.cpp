#include "panel/look/language_texts.h"

#include "panel/look/entry_rules.h"
#include "panel/look/split_items.h"
#include "platform/profile.h"
#include "ui/sysutils.h"

namespace panel {
namespace {

constexpr DWORD kValueBuffer = 255;
constexpr size_t kItemSlots = 10;
constexpr size_t kItemChars = 127;
constexpr size_t kGlobalFontChars = 67;

template <bool DisplayState::*Switch>
bool IsOn(const DisplayState& state) {
  return state.*Switch;
}
template <int Page>
bool OnPage(const DisplayState& state) {
  return state.page == Page;
}
template <int Preset>
bool PresetSelected(const DisplayState& state) {
  return state.eqPreset == Preset;
}
template <int Effect>
bool EffectSelected(const DisplayState& state) {
  return state.effect == Effect;
}
template <int Mode>
bool VoiceSelected(const DisplayState& state) {
  return state.vmMode == Mode;
}
bool DeviceConnected(const DisplayState& state) { return state.deviceActive; }
bool DeviceAbsent(const DisplayState& state) { return !state.deviceActive; }

constexpr PanelTextKey kKeys[] = {
    {L"Main", kEveryPage, L"LabelMenu1", L"Menu1Label"},
    {L"Main", kEveryPage, L"LabelMenu2", L"Menu2Label"},
    {L"Main", kEveryPage, L"LabelMenu3", L"Menu3Label"},
    {L"Main", kEveryPage, L"LabelPageEQ", L"PageEQLabel", &OnPage<kEqualizerPage>},
    {L"Main", kEveryPage, L"LabelPage3D", L"Page3DLabel", &OnPage<k3DPage>},
    {L"Main", kEveryPage, L"LabelPageEffect", L"PageEffectLabel", &OnPage<kEffectPage>},
    {L"Main", kEveryPage, L"LabelPageMic", L"PageMicLabel", &OnPage<kMicrophonePage>},
    {L"Main", kEveryPage, L"LabelPageVirtual7ch1", L"PageVirtual7p1Label", &OnPage<kVirtual71Page>},
    {L"Main", kEveryPage, L"LabelPageLED", L"PageLEDLabel", &OnPage<kLedPage>},
    {L"Main", kEveryPage, L"LabelPageENC", L"PageENCLabel", &OnPage<kEncPage>},
    {L"Main", kEveryPage, L"LabelPageVMEffect", L"PageVMEffectLabel", &OnPage<kVoiceMagicPage>},
    {L"Main", kEveryPage, L"LabelActive", L"DeviceActiveLabel", nullptr, &DeviceConnected},
    {L"Main", kEveryPage, L"LabelUnactive", L"DeviceActiveLabel", nullptr, &DeviceAbsent},
    {L"Main", kEveryPage, L"LabelUnDriver", nullptr},
    {L"Main", kEveryPage, L"LabelSync", L"SyncLabel"},
    {L"Main", kEveryPage, L"LabelSetting", L"SettingLabel"},
    {L"Main", kEveryPage, L"LabelSX", L"SXLabel"},
    {L"Main", kEveryPage, L"LabelFeatures", L"FeaturesLabel"},
    {L"Main", kEveryPage, L"LabelCompanyName", L"CompanyNameLabel"},
    {L"Main", kEveryPage, L"DeviceInLabel", L"DeviceInLabel"},
    {L"Main", kEveryPage, L"DeviceOutLabel", L"DeviceOutLabel"},
    {L"Main", kEveryPage, L"LabelLanguage", nullptr},
    {L"Main", kEveryPage, L"LabelSkin", nullptr},
    {L"Main", kEveryPage, L"LabelClose", nullptr},
    {L"Main", kEveryPage, L"LabelPlugin", nullptr},
    {L"Main", kEveryPage, L"LabelWarning", nullptr},
    {L"Main", kEveryPage, L"LabelWarning1", nullptr},
    {L"EQ", kEqualizerPage, L"LabelEQEnable", L"EQEQENLabel", &IsOn<&DisplayState::eqOn>},
    {L"EQ", kEqualizerPage, L"LableEQ3DEnable", L"EQ3DENLabel", &IsOn<&DisplayState::d3On>},
    {L"EQ", kEqualizerPage, L"LabelEQReset", L"EQResetLabel"},
    {L"EQ", kEqualizerPage, L"LabelEQS1", L"EQS1Label", &PresetSelected<1>},
    {L"EQ", kEqualizerPage, L"LabelEQS2", L"EQS2Label", &PresetSelected<2>},
    {L"EQ", kEqualizerPage, L"LabelEQS3", L"EQS3Label", &PresetSelected<3>},
    {L"EQ", kEqualizerPage, L"LabelEQS4", L"EQS4Label", &PresetSelected<4>},
    {L"EQ", kEqualizerPage, L"LabelEQ60Hz", L"EQ60HzLabel"},
    {L"EQ", kEqualizerPage, L"LabelEQ300Hz", L"EQ300HzLabel"},
    {L"EQ", kEqualizerPage, L"LabelEQ1200Hz", L"EQ1200HzLabel"},
    {L"EQ", kEqualizerPage, L"LabelEQ3600Hz", L"EQ3600HzLabel"},
    {L"EQ", kEqualizerPage, L"LabelEQ12000Hz", L"EQ12000HzLabel"},
    {L"3D", k3DPage, L"Label3DEnable", L"D33DENLabel", &IsOn<&DisplayState::d3On>},
    {L"3D", k3DPage, L"Label3DFBM", L"D3FBMLabel", &IsOn<&DisplayState::fbmOn>},
    {L"3D", k3DPage, L"Label3DReset", L"D3ResetLabel"},
    {L"3D", k3DPage, L"Label3DLeftChannel", L"D3LChannelLabel"},
    {L"3D", k3DPage, L"Label3DRightChannel", L"D3RChannelLabel"},
    {L"3D", k3DPage, L"Label3DConnection", L"D3ConnectLabel"},
    {L"Effect", kEffectPage, L"LabelEffectNothing", L"EffectNonLabel", &EffectSelected<1>},
    {L"Effect", kEffectPage, L"LabelEffectTheater", L"EffectTheaterLabel", &EffectSelected<2>},
    {L"Effect", kEffectPage, L"LabelEffectBathroom", L"EffectBathroomLabel", &EffectSelected<3>},
    {L"Effect", kEffectPage, L"LabelEffectLivingroom", L"EffectLivingroomLabel", &EffectSelected<4>},
    {L"Effect", kEffectPage, L"LabelEffectStoneGallery", L"EffectStoneGalleryLabel", &EffectSelected<5>},
    {L"Mic", kMicrophonePage, L"LabelMicBoost", L"MicBoostLabel", &IsOn<&DisplayState::micBoost>},
    {L"Mic", kMicrophonePage, L"LabelMicMute", L"MicMuteLabel", &IsOn<&DisplayState::micMute>},
    {L"Mic", kMicrophonePage, L"LabelMicMonitor", L"MicMonitorLabel", &IsOn<&DisplayState::micMonitor>},
    {L"Mic", kMicrophonePage, L"LabelMicGain", L"MicGainLabel"},
    {L"Mic", kMicrophonePage, L"LabelMicValue", L"MicValueLabel"},
    {L"Virtual7ch1", kVirtual71Page, L"Label7ch1Enable", L"VirtualENLabel", &IsOn<&DisplayState::virtualOn>},
    {L"Virtual7ch1", kVirtual71Page, L"LabelVirtualClockwise", L"VirtualClockwiseLabel",
     &IsOn<&DisplayState::clockwiseHeld>},
    {L"Virtual7ch1", kVirtual71Page, L"LabelVirtualCounterclockwise", L"VirtualCounterclockwiseLabel",
     &IsOn<&DisplayState::counterclockwiseHeld>},
    {L"Virtual7ch1", kVirtual71Page, L"LabelVirtualEnlarge", L"VirtualEnlargeLabel",
     &IsOn<&DisplayState::enlargeHeld>},
    {L"Virtual7ch1", kVirtual71Page, L"LabelVirtualNarrow", L"VirtualNarrowLabel",
     &IsOn<&DisplayState::narrowHeld>},
    {L"Virtual7ch1", kVirtual71Page, L"Label7ch1Reset", L"VirtualResetLabel"},
    {L"LED", kLedPage, L"ColorBreatheLabel", L"ColorBreatheLabel"},
    {L"LED", kLedPage, L"ColorRainbowLabel", L"ColorRainbowLabel"},
    {L"LED", kLedPage, L"ColorPulsatingLabel", L"ColorPulsatingLabel"},
    {L"LED", kLedPage, L"ColorSelectLabel", L"ColorSelectLabel"},
    {L"LED", kLedPage, L"ColorEffectLabel", L"ColorEffectLabel"},
    {L"LED", kLedPage, L"ColorLEDOffLabel", L"ColorLEDOffLabel"},
    {L"LED", kLedPage, L"ColorSingleLabel", L"ColorSingleLabel"},
    {L"LED", kLedPage, L"ColorSlowLabel", L"ColorSlowLabel"},
    {L"LED", kLedPage, L"ColorFastLabel", L"ColorFastLabel"},
    {L"ENC", kEncPage, L"ENCFunctionLabel", L"ENCFunctionLabel", &IsOn<&DisplayState::encOn>},
    {L"ENC", kEncPage, L"LabelENCValue", L"ENCValueLabel"},
    {L"VoiceMagic", kVoiceMagicPage, L"VMEffectNoneLabel", L"VMEffectNoneLabel", &VoiceSelected<0>},
    {L"VoiceMagic", kVoiceMagicPage, L"VMEffect1Label", L"VMEffect1Label", &VoiceSelected<1>},
    {L"VoiceMagic", kVoiceMagicPage, L"VMEffect2Label", L"VMEffect2Label", &VoiceSelected<2>},
    {L"VoiceMagic", kVoiceMagicPage, L"VMEffect3Label", L"VMEffect3Label", &VoiceSelected<3>},
    {L"VoiceMagic", kVoiceMagicPage, L"VMEffect4Label", L"VMEffect4Label", &VoiceSelected<4>},
    {L"VoiceMagic", kVoiceMagicPage, L"VMFunctionLabel", L"VMFunctionLabel", &IsOn<&DisplayState::vmOn>},
    {L"About", kEveryPage, L"LabelAbout", nullptr},
    {L"About", kEveryPage, L"LabelWeb", nullptr},
};

// The items of a value as the loader keeps them: ten slots of 127 characters.
std::vector<std::wstring> ReadItems(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  std::wstring value(kValueBuffer, L'\0');
  value.resize(GetPrivateProfileStringW(section, key, L"", value.data(), kValueBuffer, file.c_str()));
  std::vector<std::wstring> items = SplitItems(value);
  if (items.size() > kItemSlots) items.resize(kItemSlots);
  for (std::wstring& item : items) {
    if (item.size() > kItemChars) item.resize(kItemChars);
  }
  return items;
}

// The first item converted strictly; `absent` when the value or that item is empty.
int FirstNumber(const std::wstring& file, const wchar_t* key, int absent) {
  const std::vector<std::wstring> items = ReadItems(file, L"GlobalFont", key);
  return items.empty() || items[0].empty() ? absent : ui::StrToInt(items[0]);
}

GlobalFont ReadGlobalFont(const std::wstring& file) {
  GlobalFont global;
  global.colorUp = static_cast<DWORD>(FirstNumber(file, L"ColorUp", 0));
  global.colorDown = static_cast<DWORD>(FirstNumber(file, L"ColorDown", 0));
  std::wstring font(kValueBuffer, L'\0');
  font.resize(GetPrivateProfileStringW(L"GlobalFont", L"Font", L"", font.data(), kValueBuffer, file.c_str()));
  global.font = font.substr(0, kGlobalFontChars);
  global.fontSize = FirstNumber(file, L"FontSize", -1);
  return global;
}

PanelTextEntry ReadEntry(const std::wstring& file, const PanelTextKey& key, bool oldVersion) {
  const std::vector<std::wstring> items = ReadItems(file, key.section, key.key);
  PanelTextEntry entry{TextEntryFromItems(items)};
  entry.page = items.size() > 9 && !items[9].empty() ? ui::StrToInt(items[9]) : key.defaultPage;
  ShiftForOldVersion(oldVersion, key.defaultPage, entry.hasLeft, entry.left, entry.hasTop, entry.top);
  return entry;
}

}  // namespace

std::span<const PanelTextKey> PanelTextKeys() { return kKeys; }

const PanelTextEntry& LanguageTexts::Text(std::wstring_view key) const {
  static const PanelTextEntry kNone;
  for (size_t i = 0; i < std::size(kKeys); ++i) {
    if (key == kKeys[i].key) return entries[i];
  }
  return kNone;
}

void LoadLanguage(const std::wstring& languageFile, bool oldVersion, LanguageTexts& texts) {
  texts = LanguageTexts{};
  texts.global = ReadGlobalFont(languageFile);
  for (size_t i = 0; i < std::size(kKeys); ++i)
    texts.entries[i] = ReadEntry(languageFile, kKeys[i], oldVersion);
}

}  // namespace panel
