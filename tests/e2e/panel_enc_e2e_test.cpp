// The noise cancellation and VoiceMagic pages of the installed panel with
// the headset plugged in: the setup's strength for the headset turns ENC
// on, the page's buttons and slider reach the chip and the registry, and
// the headset's own ENC button toggles ENC after the first report.
#include <sstream>

#include "tests/e2e/installed_panel.h"
#include "tests/e2e/machine_reads.h"

namespace e2e {
namespace {

constexpr int kBeyondTravel = 300;
constexpr wchar_t kSoftwareKey[] = L"SOFTWARE\\KVN 72xx Software";
constexpr wchar_t kStrengthKey[] = L"SOFTWARE\\KVN 72xx Software\\EncValueMap";
constexpr wchar_t kHeadsetValue[] = L"VID_7A3C&PID_721F";

class PanelEncTest : public SharedPanelTest<PanelEncTest> {
 public:
  static void Prepare(InstalledPanel& panel) { panel.ShowFromTray(); }

 protected:
  static void Button(const char* action) { ASSERT_EQ(p().Kv({action, "enc"}).exitCode, 0) << action; }
  // The chip's "sdk switches" or "sdk values" line of the dump.
  static std::string Sdk(const std::string& line) {
    std::istringstream dump(p().Kv({"device", "dump"}).out);
    for (std::string text; std::getline(dump, text);) {
      const size_t at = text.find("sdk " + line + " ");
      if (at != std::string::npos) return text.substr(at);
    }
    return "";
  }
  static bool SdkShows(const std::string& line, const std::string& text) {
    return Sdk(line).find(text) != std::string::npos;
  }
};

TEST_F(PanelEncTest, TheEncButtonAndSliderReachTheChipAndTheRegistry) {
  Click("PageENCLabel");
  ASSERT_TRUE(SdkShows("switches", " enc 1 "))
      << "the setup's strength makes the headset ENC-capable: " << Sdk("switches");
  EXPECT_TRUE(Down("ENCFunctionImage"));
  Click("ENCFunctionImage");
  EXPECT_TRUE(SdkShows("switches", " enc 0 ")) << Sdk("switches");
  EXPECT_FALSE(Down("ENCFunctionImage"));
  // Back on the page it is as the user left it.
  Click("PageEQLabel");
  Click("PageENCLabel");
  EXPECT_TRUE(SdkShows("switches", " enc 0 ")) << Sdk("switches");
  EXPECT_FALSE(Down("ENCFunctionImage"));
  Click("ENCFunctionLabel");
  EXPECT_TRUE(SdkShows("switches", " enc 1 ")) << Sdk("switches");

  const struct {
    int dy;
    int level;
  } ends[] = {{-kBeyondTravel, 30}, {kBeyondTravel, 0}};
  for (const auto& end : ends) {
    SCOPED_TRACE(end.level);
    Drag("ENCSliderImage", end.dy);
    EXPECT_TRUE(SdkShows("values", "enc-strength " + std::to_string(end.level) + " ")) << Sdk("values");
    EXPECT_EQ(Field(p().State("ENCValueLabel"), "caption"), std::to_string(end.level));
    EXPECT_EQ(DwordValue(kStrengthKey, kHeadsetValue), static_cast<DWORD>(end.level));
  }
  // A click on the bar moves the slider under the cursor, whose release
  // then sends and stores the strength shown.
  Click("ENCBarImage");
  const std::string shown = Field(p().State("ENCValueLabel"), "caption");
  EXPECT_NE(shown, "0");
  EXPECT_TRUE(SdkShows("values", "enc-strength " + shown + " ")) << Sdk("values");
  EXPECT_EQ(std::to_string(DwordValue(kStrengthKey, kHeadsetValue).value_or(0)), shown);
}

TEST_F(PanelEncTest, TheVoiceButtonsSendTheirPitchAndKeepIt) {
  Click("PageVMEffectLabel");
  // The setup's VoiceMagicLevel 2 is the third voice; VoiceMagic starts off.
  EXPECT_TRUE(Down("VMEffect3Image"));
  EXPECT_FALSE(Down("VMFunctionImage"));
  Click("VMFunctionImage");
  EXPECT_TRUE(SdkShows("switches", " vm 1")) << Sdk("switches");
  EXPECT_TRUE(SdkShows("values", "vm-pitch -10 ")) << Sdk("values");
  Click("VMEffect2Label");
  EXPECT_TRUE(SdkShows("values", "vm-pitch 7 ")) << Sdk("values");
  EXPECT_TRUE(Down("VMEffect2Image"));
  EXPECT_FALSE(Down("VMEffect3Image"));
  EXPECT_EQ(DwordValue(kSoftwareKey, L"VoiceMagicLevel"), 19u);
  EXPECT_EQ(DwordValue(kSoftwareKey, L"VoiceMagicEnable"), 1u);
  Click("VMFunctionImage");
  EXPECT_TRUE(SdkShows("switches", " vm 0")) << Sdk("switches");
  EXPECT_EQ(DwordValue(kSoftwareKey, L"VoiceMagicEnable"), 0u);
}

// The first changed report after the start is ignored, a release is no
// press, and the next press toggles ENC.
TEST_F(PanelEncTest, TheHeadsetsButtonTogglesEncFromTheSecondReportOn) {
  const bool on = SdkShows("switches", " enc 1 ");
  const std::string before = on ? " enc 1 " : " enc 0 ";
  const std::string toggled = on ? " enc 0 " : " enc 1 ";
  Button("press");
  EXPECT_FALSE(Eventually([&] { return SdkShows("switches", toggled); }, 1))
      << "the first report toggled ENC";
  Button("release");
  EXPECT_FALSE(Eventually([&] { return SdkShows("switches", toggled); }, 1)) << "a release toggled ENC";
  Button("press");
  EXPECT_TRUE(Eventually([&] { return SdkShows("switches", toggled); }, 10)) << Sdk("switches");
  Button("release");
  Button("press");
  EXPECT_TRUE(Eventually([&] { return SdkShows("switches", before); }, 10)) << Sdk("switches");
  Button("release");
}

// The headset taken away shows both switches off and stores VoiceMagic
// off; back, it gets ENC from the registry again and VoiceMagic stays off.
TEST_F(PanelEncTest, AHeadsetThatComesBackGetsEncFromTheRegistryAndVoiceMagicOff) {
  Click("PageVMEffectLabel");
  if (!Down("VMFunctionImage")) Click("VMFunctionImage");
  ASSERT_EQ(DwordValue(kSoftwareKey, L"VoiceMagicEnable"), 1u);
  Click("PageENCLabel");
  if (Down("ENCFunctionImage")) Click("ENCFunctionImage");
  ASSERT_TRUE(SdkShows("switches", " enc 0 ")) << Sdk("switches");

  ASSERT_EQ(p().Kv({"unplug", "--serial", kHeadsetSerial}).exitCode, 0);
  ASSERT_TRUE(p().WaitForDeviceLabel("No headset found")) << p().DeviceLabel();
  EXPECT_EQ(DwordValue(kSoftwareKey, L"VoiceMagicEnable"), 0u);
  EXPECT_FALSE(Down("ENCFunctionImage"));

  ASSERT_EQ(p().Kv({"plug", "--serial", kHeadsetSerial}).exitCode, 0);
  ASSERT_TRUE(p().WaitForDeviceLabel("Headset active")) << p().DeviceLabel();
  EXPECT_TRUE(Eventually([] { return SdkShows("switches", " enc 1 vm 0"); }, 10)) << Sdk("switches");
  EXPECT_TRUE(Down("ENCFunctionImage"));
  Click("PageVMEffectLabel");
  EXPECT_FALSE(Down("VMFunctionImage"));
}

}  // namespace
}  // namespace e2e
