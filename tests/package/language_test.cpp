// Every shipped Language.ini, read as the panel, the setup and the uninstall
// programs read it, at every screen-size folder.
#include <gtest/gtest.h>

#include <map>

#include "base/text.h"
#include "panel/look/split_items.h"
#include "tests/package/items.h"
#include "tests/package/package_machine.h"
#include "tests/support/host_files.h"

namespace {

using test::PackageMachine;

// The panel's text keys by section.
const std::map<std::wstring, std::vector<std::wstring>>& PanelKeys() {
  static const std::map<std::wstring, std::vector<std::wstring>> keys = {
      {L"Main", {L"LabelMenu1",     L"LabelMenu2",      L"LabelMenu3",        L"LabelPageEQ",
                 L"LabelPage3D",    L"LabelPageEffect", L"LabelPageMic",      L"LabelPageVirtual7ch1",
                 L"LabelPageLED",   L"LabelPageENC",    L"LabelPageVMEffect", L"LabelActive",
                 L"LabelUnactive",  L"LabelUnDriver",   L"LabelSync",         L"LabelSetting",
                 L"LabelSX",        L"LabelFeatures",   L"LabelCompanyName",  L"DeviceInLabel",
                 L"DeviceOutLabel", L"LabelLanguage",   L"LabelSkin",         L"LabelClose",
                 L"LabelPlugin",    L"LabelWarning",    L"LabelWarning1"}},
      {L"EQ",
       {L"LabelEQEnable", L"LableEQ3DEnable", L"LabelEQReset", L"LabelEQS1", L"LabelEQS2", L"LabelEQS3",
        L"LabelEQS4", L"LabelEQ60Hz", L"LabelEQ300Hz", L"LabelEQ1200Hz", L"LabelEQ3600Hz",
        L"LabelEQ12000Hz"}},
      {L"3D",
       {L"Label3DEnable", L"Label3DFBM", L"Label3DReset", L"Label3DLeftChannel", L"Label3DRightChannel",
        L"Label3DConnection"}},
      {L"Effect",
       {L"LabelEffectNothing", L"LabelEffectTheater", L"LabelEffectBathroom", L"LabelEffectLivingroom",
        L"LabelEffectStoneGallery"}},
      {L"Mic", {L"LabelMicBoost", L"LabelMicMute", L"LabelMicMonitor", L"LabelMicGain", L"LabelMicValue"}},
      {L"Virtual7ch1",
       {L"Label7ch1Enable", L"LabelVirtualClockwise", L"LabelVirtualCounterclockwise", L"LabelVirtualEnlarge",
        L"LabelVirtualNarrow", L"Label7ch1Reset"}},
      {L"LED",
       {L"ColorBreatheLabel", L"ColorRainbowLabel", L"ColorPulsatingLabel", L"ColorSelectLabel",
        L"ColorEffectLabel", L"ColorLEDOffLabel", L"ColorSingleLabel", L"ColorSlowLabel", L"ColorFastLabel"}},
      {L"ENC", {L"ENCFunctionLabel", L"LabelENCValue"}},
      {L"VoiceMagic",
       {L"VMEffectNoneLabel", L"VMEffect1Label", L"VMEffect2Label", L"VMEffect3Label", L"VMEffect4Label",
        L"VMFunctionLabel"}},
      {L"About", {L"LabelAbout", L"LabelWeb"}},
  };
  return keys;
}

const std::map<std::wstring, std::vector<std::wstring>>& WizardKeys() {
  static const std::map<std::wstring, std::vector<std::wstring>> keys = {
      {L"Setup",
       {L"LabelBackBtn", L"LabelNextBtn", L"LabelFinishBtn", L"LabelCancelBtn", L"LabelSelectLang",
        L"LabelVersion", L"LabelAudioExt", L"LabelInstall", L"LabelReboot", L"LabelRebootRadioBtn",
        L"LabelNoRebootRadioBtn", L"LabelTitle", L"LabelWarning1", L"LabelWarning2", L"LabelWarning3",
        L"LabelWarning4", L"AntivirusTip", L"KB3033929Tip"}},
      {L"Uninstall",
       {L"LabelUninstallBtn", L"LabelCancelBtn", L"Label1", L"Label2", L"LabelTitle", L"LabelWarning1"}},
  };
  return keys;
}

struct Case {
  std::string language;
  std::string resolution;  // empty: the top folder
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.language << " " << (c.resolution.empty() ? "top" : c.resolution);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.language + "_" + (info.param.resolution.empty() ? "top" : "at" + info.param.resolution);
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const std::string& language : test::kLanguages) {
    cases.push_back({language, ""});
    for (const std::string& res : test::kResolutionFolders) cases.push_back({language, res});
  }
  return cases;
}

class LanguageFileTest : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { machine_ = new PackageMachine(); }
  static void TearDownTestSuite() {
    delete machine_;
    machine_ = nullptr;
  }
  std::wstring Folder() const {
    return test::PackageFolder("Language", GetParam().resolution, GetParam().language);
  }
  std::wstring File() const { return PackageMachine::SetupPath(Folder() + L"Language.ini"); }
  // The panel window's size at this screen size, from the default skin.
  std::pair<long long, long long> WindowSize() const {
    const std::string res = GetParam().resolution.empty() ? "" : GetParam().resolution + "\\";
    const std::wstring skin =
        PackageMachine::SetupPath(base::Utf8ToWide("Skin\\" + res + "Graphite\\SkinSetting.ini"));
    const auto items =
        panel::SplitItems(test::ProfileValue(skin, L"Main", L"MainFormImage").value_or(L""));
    if (items.size() < 5) return {0, 0};
    return {test::StrictInt(items[3]).value_or(0), test::StrictInt(items[4]).value_or(0)};
  }

  static PackageMachine* machine_;
};
PackageMachine* LanguageFileTest::machine_ = nullptr;

TEST_P(LanguageFileTest, PanelTextsLoadAndFitTheWindow) {
  const auto [windowWidth, windowHeight] = WindowSize();
  ASSERT_GT(windowWidth, 0);
  for (const wchar_t* key : {L"ColorUp", L"ColorDown", L"FontSize"}) {
    const auto items = panel::SplitItems(test::ProfileValue(File(), L"GlobalFont", key).value_or(L""));
    ASSERT_FALSE(items.empty()) << key;
    EXPECT_TRUE(test::StrictInt(items[0])) << key;
  }
  for (const auto& [section, keys] : PanelKeys()) {
    for (const std::wstring& key : keys) {
      const auto value = test::ProfileValue(File(), section, key, 255);
      ASSERT_TRUE(value) << "[" << section << "] " << key;
      const std::vector<std::wstring> items = panel::SplitItems(*value);
      ASSERT_FALSE(items.empty()) << key;
      EXPECT_LE(items.size(), 10u) << key;
      EXPECT_FALSE(items[0].empty()) << key;
      EXPECT_LE(items[0].size(), 127u) << key;
      if (items.size() > 3) {
        EXPECT_LE(items[3].size(), 63u) << key;
      }
      for (size_t i : {1, 2, 4, 5, 6, 7, 8, 9}) {
        if (i < items.size() && !items[i].empty()) {
          EXPECT_TRUE(test::StrictInt(items[i])) << key << " item " << i + 1;
        }
      }
      if (items.size() < 9 || section == L"About") continue;
      const long long left = *test::StrictInt(items[5]), top = *test::StrictInt(items[6]);
      const long long width = *test::StrictInt(items[7]), height = *test::StrictInt(items[8]);
      EXPECT_TRUE(left >= 0 && top >= 0 && left + width <= windowWidth && top + height <= windowHeight)
          << key << " at " << left << "," << top << " " << width << "x" << height;
    }
  }
}

TEST_P(LanguageFileTest, WizardTextsSplitIntoNineItems) {
  for (const auto& [section, keys] : WizardKeys()) {
    for (const std::wstring& key : keys) {
      const auto value = test::ProfileValue(File(), section, key, 2047);
      ASSERT_TRUE(value) << "[" << section << "] " << key;
      // No quote handling here: a comma would end the text and start a colour.
      const std::vector<std::wstring> items = test::SplitAtCommas(*value);
      EXPECT_FALSE(items[0].empty()) << key;
      EXPECT_LE(items[0].size(), 127u) << key;
      for (size_t i : {1, 2, 4, 5, 6, 7, 8}) {
        if (i < items.size() && !items[i].empty()) {
          EXPECT_TRUE(test::StrictInt(items[i])) << key << " item " << i + 1;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LanguageFileTest, ::testing::ValuesIn(AllCases()), CaseName);

class LanguageSetTest : public ::testing::Test {};

TEST_F(LanguageSetTest, EveryScreenSizeHasEveryLanguage) {
  const auto root = PackageMachine::BuiltPackage() / "Language";
  for (const std::string& res : test::kResolutionFolders)
    EXPECT_EQ(test::SubfolderNames(root / res), test::kLanguages) << res;
}

TEST_F(LanguageSetTest, EncodingsAreThoseThePanelReads) {
  const auto root = PackageMachine::BuiltPackage() / "Language";
  // Non-Latin scripts and French in UTF-16LE with a byte-order mark; the others
  // in Windows-1252, whose undefined bytes must not occur.
  for (const std::string& language : test::kLanguages) {
    const std::string bytes = test::ReadHostFile(root / language / "Language.ini");
    const bool utf16 = bytes.starts_with("\xFF\xFE");
    EXPECT_EQ(utf16, language == "Russian" || language == "French") << language;
    if (utf16) continue;
    for (unsigned char c : std::string("\x81\x8D\x8F\x90\x9D"))
      EXPECT_EQ(bytes.find(static_cast<char>(c)), std::string::npos) << language;
  }
}

TEST_F(LanguageSetTest, NonLatinTextsReadBackThroughTheProfileFunctions) {
  PackageMachine machine;
  const std::wstring russian = PackageMachine::SetupPath(L"Language\\1366x768\\Russian\\Language.ini");
  const auto items =
      panel::SplitItems(test::ProfileValue(russian, L"Main", L"LabelMenu1").value_or(L""));
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0], L"\x0421\x043E\x0445\x0440\x0430\x043D\x0438\x0442\x044C");  // "Save"
  // A quoted text keeps its comma, also in the scaled copies.
  const std::wstring german = PackageMachine::SetupPath(L"Language\\1920x1080\\German\\Language.ini");
  EXPECT_EQ(panel::SplitItems(test::ProfileValue(german, L"EQ", L"LabelEQ1200Hz").value_or(L""))[0],
            L"1,2 kHz");
}

TEST_F(LanguageSetTest, ScreenSizeCopiesScaleThePanelButNotTheWizards) {
  PackageMachine machine;
  const std::wstring top = PackageMachine::SetupPath(L"Language\\French\\Language.ini");
  const std::wstring large = PackageMachine::SetupPath(L"Language\\1920x1080\\French\\Language.ini");
  auto items = [](const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    return panel::SplitItems(test::ProfileValue(file, section, key).value_or(L""));
  };
  const auto small = items(top, L"Main", L"LabelPageEQ"), big = items(large, L"Main", L"LabelPageEQ");
  ASSERT_EQ(small.size(), 9u);
  ASSERT_EQ(big.size(), 9u);
  EXPECT_EQ(big[0], small[0]);
  for (size_t i = 5; i < 9; ++i) {
    // × 1.25, rounded half away from zero
    EXPECT_EQ(*test::StrictInt(big[i]), (*test::StrictInt(small[i]) * 10 + 4) / 8) << "item " << i + 1;
  }
  EXPECT_EQ(items(large, L"About", L"LabelAbout"), items(top, L"About", L"LabelAbout"));
  EXPECT_EQ(test::ProfileValue(large, L"Setup", L"LabelTitle"),
            test::ProfileValue(top, L"Setup", L"LabelTitle"));
}

}  // namespace
