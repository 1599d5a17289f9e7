#include "panel/look/skin_keys.h"

#include <cwchar>
#include <map>

#include "base/text.h"

namespace panel {
namespace {

struct Section {
  const wchar_t* name;
  int defaultPage;
  std::vector<std::wstring> keys;
};

// "<stem>1" to "<stem><count>".
std::vector<std::wstring> Numbered(const std::wstring& stem, int count) {
  std::vector<std::wstring> keys;
  for (int i = 1; i <= count; ++i) keys.push_back(stem + std::to_wstring(i));
  return keys;
}

std::vector<std::wstring> operator+(std::vector<std::wstring> a, const std::vector<std::wstring>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Section>& Sections() {
  static const std::vector<Section> sections = {
      {L"Main",
       0,
       {L"MainFormImage",
        L"CloseImageUp",
        L"CloseImageDown",
        L"MinimizeImageUp",
        L"MinimizeImageDown",
        L"DeviceActiveImage",
        L"Menu1ImageUp",
        L"Menu1ImageDown",
        L"Menu2ImageUp",
        L"Menu2ImageDown",
        L"Menu3ImageUp",
        L"Menu3ImageDown",
        L"LogoImage",
        L"LedImageUp",
        L"LedImageDown",
        L"MainLeftImage1",
        L"MainLeftImage2",
        L"MainLeftImage3",
        L"MainLeftImage4",
        L"DeviceActiveUpImage",
        L"DeviceActiveDownImage",
        L"DeviceUnActiveUpImage",
        L"DeviceUnActiveDownImage",
        L"PageEQUpImage",
        L"PageEffectUpImage",
        L"PageMicUpImage",
        L"PageVirtual7p1UpImage",
        L"PageEQDownImage",
        L"PageEffectDownImage",
        L"PageMicDownImage",
        L"PageVirtual7p1DownImage",
        L"PageLEDUpImage",
        L"PageLEDDownImage",
        L"PageENCUpImage",
        L"PageENCDownImage",
        L"PageVMEffectUpImage",
        L"PageVMEffectDownImage"}},
      {L"EQ", 1,
       std::vector<std::wstring>{L"Back_EQImage", L"EQEQENImageUp", L"EQEQENImageDown", L"EQ3DENImageUp",
                                 L"EQ3DENImageDown", L"EQResetImageUp", L"EQResetImageDown", L"EQS1ImageUp",
                                 L"EQS1ImageDown", L"EQS2ImageUp", L"EQS2ImageDown", L"EQS3ImageUp",
                                 L"EQS3ImageDown", L"EQS4ImageUp", L"EQS4ImageDown"} +
           Numbered(L"EQButtonLineImage", 5) +
           std::vector<std::wstring>{L"EQGraduationImage", L"EQ60HzBarImage", L"EQ300HzBarImage",
                                     L"EQ1200HzBarImage", L"EQ3600HzBarImage", L"EQ12000HzBarImage",
                                     L"EQ60HzSliderImage", L"EQ300HzSliderImage", L"EQ1200HzSliderImage",
                                     L"EQ3600HzSliderImage", L"EQ12000HzSliderImage", L"EQ60HzBarDownImage",
                                     L"EQ300HzBarDownImage", L"EQ1200HzBarDownImage", L"EQ3600HzBarDownImage",
                                     L"EQ12000HzBarDownImage"}},
      {L"3D",
       5,
       {L"Back_3DImage",
        L"D33DENImageUp",
        L"D33DENImageDown",
        L"D3FBMImageUp",
        L"D3FBMImageDown",
        L"D3ResetImageUp",
        L"D3ResetImageDown",
        L"D3LChannelImage",
        L"D3RChannelImage",
        L"D3ConnectionImage",
        L"D3AlphaIndepImage",
        L"D3AlphaDepImage",
        L"D3AlphaInvImage",
        L"D3BetaIndepImage",
        L"D3BetaDepImage",
        L"D3BetaInvImage",
        L"D3ButtonLineImage1",
        L"D3ButtonLineImage2",
        L"D3LAlphaGraduationImage",
        L"D3LBetaGraduationImage",
        L"D3RAlphaGraduationImage",
        L"D3RBetaGraduationImage",
        L"D3LAlphaBarImage",
        L"D3LBetaBarImage",
        L"D3RAlphaBarImage",
        L"D3RBetaBarImage",
        L"D3LAlphaSliderImage",
        L"D3LBetaSliderImage",
        L"D3RAlphaSliderImage",
        L"D3RBetaSliderImage"}},
      {L"Effect", 2,
       std::vector<std::wstring>{L"Back_EffectImage", L"EffectButtonNonImageUp", L"EffectButtonNonImageDown",
                                 L"EffectButtonTheaterImageUp", L"EffectButtonTheaterImageDown",
                                 L"EffectButtonBathroomImageUp", L"EffectButtonBathroomImageDown",
                                 L"EffectButtonLivingroomImageUp", L"EffectButtonLivingroomImageDown",
                                 L"EffectButtonStoneGalleryImageUp", L"EffectButtonStoneGalleryImageDown"} +
           Numbered(L"EffectButtonLineImage", 4) +
           std::vector<std::wstring>{
               L"EffectPicNonImage", L"EffectPicTheaterImage", L"EffectPicBathroomImage",
               L"EffectPicLivingroomImage", L"EffectPicStoneGalleryImage", L"EffectNonUpImage",
               L"EffectNonDownImage", L"EffectTheaterUpImage", L"EffectTheaterDownImage",
               L"EffectStoneGalleryUpImage", L"EffectStoneGalleryDownImage", L"EffectLivingroomUpImage",
               L"EffectLivingroomDownImage", L"EffectBathroomUpImage", L"EffectBathroomDownImage"}},
      {L"Mic",
       3,
       {L"Back_MicImage", L"MicBoostImageUp", L"MicBoostImageDown", L"MicMuteImageUp", L"MicMuteImageDown",
        L"MicMonitorImageUp", L"MicMonitorImageDown", L"MicButtonLineImage", L"MicPicImage",
        L"MicProgressImage", L"MicGainImage", L"MicGraduationImage", L"MicBarImage", L"MicSliderImage",
        L"MicValueImage", L"MicBarDownImage"}},
      {L"Virtual7ch1", 4,
       std::vector<std::wstring>{L"Back_Virtual7p1Image",
                                 L"VirtualEnableImageUp",
                                 L"VirtualEnableImageDown",
                                 L"VirtualClockwiseUpImage",
                                 L"VirtualClockwiseDownImage",
                                 L"VirtualCounterclockwiseUpImage",
                                 L"VirtualCounterclockwiseDownImage",
                                 L"VirtualEnlargeUpImage",
                                 L"VirtualEnlargeDownImage",
                                 L"VirtualNarrowUpImage",
                                 L"VirtualNarrowDownImage",
                                 L"VirtualResetUpImage",
                                 L"VirtualResetDownImage",
                                 L"VirtualPicImage",
                                 L"VirtualCImage",
                                 L"VirtualLImage",
                                 L"VirtualLSImage",
                                 L"VirtualLBImage",
                                 L"VirtualRBImage",
                                 L"VirtualRSImage",
                                 L"VirtualRImage",
                                 L"VirtualSUBImage"} +
           Numbered(L"VirtualButtonLineImage", 3)},
      {L"About", 0, {L"LogoImage"}},
      {L"LED",
       6,
       {L"ColorBreatheBarImage", L"ColorRainbowBarImage", L"ColorPulsatingBarImage",
        L"ColorBreatheSliderUpImage", L"ColorBreatheSliderDownImage", L"ColorRainbowSliderUpImage",
        L"ColorRainbowSliderDownImage", L"ColorPulsatingSliderUpImage", L"ColorPulsatingSliderDownImage",
        L"ColorBreatheCheckUpImage", L"ColorBreatheCheckDownImage", L"ColorRainbowCheckUpImage",
        L"ColorRainbowCheckDownImage", L"ColorPulsatingCheckUpImage", L"ColorPulsatingCheckDownImage",
        L"ColorLEDOffCheckUpImage", L"ColorLEDOffCheckDownImage", L"ColorSingleCheckUpImage",
        L"ColorSingleCheckDownImage"}},
      {L"ENC",
       7,
       {L"ENCFunctionUpImage", L"ENCFunctionDownImage", L"ENCBarImage", L"ENCSliderImage", L"ENCValueImage"}},
      {L"VoiceMagic",
       8,
       {L"VMEffectNoneUpImage", L"VMEffectNoneDownImage", L"VMEffect1UpImage", L"VMEffect1DownImage",
        L"VMEffect2UpImage", L"VMEffect2DownImage", L"VMEffect3UpImage", L"VMEffect3DownImage",
        L"VMEffect4UpImage", L"VMEffect4DownImage", L"VMFunctionUpImage", L"VMFunctionDownImage"}},
  };
  return sections;
}

// Keys whose control is not named after them.
std::wstring Exception(const std::wstring& key) {
  static const std::map<std::wstring, std::wstring> exceptions = [] {
    std::map<std::wstring, std::wstring> m = {
        {L"LedImageUp", L"LEDImage"},
        {L"LedImageDown", L"LEDImage"},
        {L"DeviceActiveUpImage", L"DeviceInImage"},
        {L"DeviceActiveDownImage", L"DeviceInImage"},
        {L"DeviceUnActiveUpImage", L"DeviceOutImage"},
        {L"DeviceUnActiveDownImage", L"DeviceOutImage"},
    };
    for (const std::wstring& key : Numbered(L"MainLeftImage", 4)) m[key] = L"MainLeftImage";
    for (const wchar_t* mode : {L"Indep", L"Dep", L"Inv"}) {
      m[std::wstring(L"D3Alpha") + mode + L"Image"] = L"D3AlphaImage";
      m[std::wstring(L"D3Beta") + mode + L"Image"] = L"D3BetaImage";
    }
    for (const wchar_t* effect : {L"Non", L"Theater", L"Bathroom", L"Livingroom", L"StoneGallery"})
      m[std::wstring(L"EffectPic") + effect + L"Image"] = L"EffectPicImage";
    // The form's Bathroom and Stone gallery buttons carry each other's
    // names; their tags choose the effect, and the pictures follow the tag.
    for (const wchar_t* state : {L"Up", L"Down"}) {
      m[std::wstring(L"EffectButtonBathroomImage") + state] = L"EffectButtonStoneGalleryImage";
      m[std::wstring(L"EffectButtonStoneGalleryImage") + state] = L"EffectButtonBathroomImage";
    }
    return m;
  }();
  const auto found = exceptions.find(key);
  return found == exceptions.end() ? std::wstring() : found->second;
}

bool HasKey(const Section& section, const std::wstring& key) {
  for (const std::wstring& k : section.keys) {
    if (k == key) return true;
  }
  return false;
}

// "CloseImageUp" and "PageEQUpImage" lose their "Up" when their "Down" twin
// exists (and the other way round); "EQ60HzBarDownImage" has no twin and
// names a control of its own.
std::wstring ControlOf(const Section& section, const std::wstring& key) {
  if (std::wstring control = Exception(key); !control.empty()) return control;
  for (const auto& [state, twin] : {std::pair{L"Up", L"Down"}, {L"Down", L"Up"}}) {
    for (const std::wstring& suffix : {std::wstring(state), std::wstring(state) + L"Image"}) {
      if (!key.ends_with(suffix)) continue;
      const std::wstring stem = key.substr(0, key.size() - suffix.size());
      const std::wstring rest = suffix.substr(std::wcslen(state));
      if (HasKey(section, stem + twin + rest)) return stem + rest;
    }
  }
  return key;
}

}  // namespace

const std::vector<SkinImageKey>& SkinImageKeys() {
  static const std::vector<SkinImageKey> keys = [] {
    std::vector<SkinImageKey> all;
    for (const Section& section : Sections()) {
      const bool about = std::wstring_view(section.name) == L"About";
      for (const std::wstring& key : section.keys) {
        // The bars' parts below the sliders default to page 0: no page of
        // their own, and no OldVersion shift.
        const bool everyPage = key.ends_with(L"BarDownImage");
        all.push_back(
            {section.name, key, everyPage ? 0 : section.defaultPage, ControlOf(section, key), about});
      }
    }
    return all;
  }();
  return keys;
}

int FindSkinImageKey(std::wstring_view section, std::wstring_view key) {
  const std::vector<SkinImageKey>& keys = SkinImageKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (base::EqualsIgnoreCase(keys[i].section, section) && base::EqualsIgnoreCase(keys[i].key, key))
      return static_cast<int>(i);
  }
  return -1;
}

}  // namespace panel
