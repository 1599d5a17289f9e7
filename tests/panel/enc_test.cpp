// Noise cancellation and VoiceMagic on the chip: what activation reads from
// the registry and sends, the ENC slider's strength, the warnings of a
// device without noise cancellation, and the hardware ENC button's reports.
#include "panel/sound/enc.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/software_key.h"
#include "panel/core/device_sdk.h"
#include "panel/core/feature_steps.h"
#include "panel/sound/voice_magic.h"
#include "tests/panel/sound_page_fixture.h"

namespace test {
namespace {

constexpr wchar_t kSoftwareKey[] = L"KVN 72xx Software";
constexpr wchar_t kStrengthKey[] = L"KVN 72xx Software\\EncValueMap";
constexpr wchar_t kHeadsetValue[] = L"VID_7A3C&PID_721F";

std::optional<DWORD> Stored(const wchar_t* key, const wchar_t* value) {
  DWORD data = 0;
  if (ReadSoftwareDword(key, value, &data) != 0) return std::nullopt;
  return data;
}

class EncTest : public SoundPageTest {
 protected:
  std::wstring ValueLabel() {
    const auto* label = dynamic_cast<ui::TLabel*>(window.Form().FindComponent(L"ENCValueLabel"));
    return label ? label->Caption() : L"";
  }

  panel::NoiseCancellation enc{window, settings};
  panel::VoiceMagic voiceMagic{window};
};

TEST_F(EncTest, ActivationTurnsEncOnWithTheStoredStrengthInTheParameterBlock) {
  // The device's own block, which activation reads back and keeps but for the strength.
  const BYTE deviceBlock[DLLKV_ENC_PARAMETERS_LENGTH] = {1, 2, 3, 4, 5, 6, 7, 8, 5, 0, 0, 0, 13, 14, 15, 16};
  ASSERT_EQ(panel::DeviceSdk().fnDLLKV_SetEnc_Parameters(deviceBlock), 0);
  WriteSoftwareDword(kStrengthKey, kHeadsetValue, 12);
  enc.InitEnc();
  EXPECT_TRUE(enc.Available());
  EXPECT_TRUE(enc.On());
  EXPECT_NE(DumpLine("sdk switches").find(" enc 1 "), std::string::npos) << DumpLine("sdk switches");
  const std::string values = DumpLine("sdk values");
  EXPECT_NE(values.find("enc-strength 12 "), std::string::npos) << values;
  EXPECT_NE(values.find("enc-parameters 01020304050607080C0000000D0E0F10"), std::string::npos) << values;
  EXPECT_EQ(window.FindImageByTag(panel::kEncSliderTag)->Top(), 150 + 100 - 40);
  EXPECT_EQ(window.Shown().encLevel, 12);
}

TEST_F(EncTest, TheStoredLevelChoosesTheVoiceAndIsWrittenBackAsItsPitch) {
  const struct {
    DWORD stored;
    int mode;
    const char* pitch;
    DWORD rewritten;
  } cases[] = {
      {19, 2, "vm-pitch 7 ", 19},
      {13, 0, "vm-pitch 0 ", 12},  // no voice stores 13
      {2, 3, "vm-pitch -10 ", 2},
  };
  WriteSoftwareDword(kStrengthKey, kHeadsetValue, 10);
  WriteSoftwareDword(kSoftwareKey, L"VoiceMagicEnable", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteSoftwareDword(kSoftwareKey, L"VoiceMagicLevel", c.stored);
    voiceMagic.InitVoiceMagic();
    EXPECT_EQ(voiceMagic.Mode(), c.mode);
    EXPECT_EQ(window.Shown().vmMode, c.mode);
    EXPECT_TRUE(window.Shown().vmOn);
    EXPECT_NE(DumpLine("sdk switches").find(" vm 1"), std::string::npos);
    EXPECT_NE(DumpLine("sdk values").find(c.pitch), std::string::npos) << DumpLine("sdk values");
    EXPECT_EQ(Stored(kSoftwareKey, L"VoiceMagicLevel"), c.rewritten);
  }
}

TEST_F(EncTest, TheSliderReleasedStoresItsStrengthForTheDevice) {
  const struct {
    const char* what;
    int cursorMove;
    int level;
  } cases[] = {
      {"top", -500, 30},
      {"bottom", 500, 0},
      {"halfway", 0, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSoftwareDword(kStrengthKey, kHeadsetValue, 15);
    enc.InitEnc();  // the slider at row 200, halfway down its travel
    enc.PressSlider(300);
    enc.DragTo(300 + c.cursorMove);
    enc.ReleaseSlider();
    EXPECT_EQ(enc.Level(), c.level);
    EXPECT_EQ(Stored(kStrengthKey, kHeadsetValue), static_cast<DWORD>(c.level));
    EXPECT_NE(DumpLine("sdk values").find("enc-strength " + std::to_string(c.level) + " "),
              std::string::npos);
    EXPECT_EQ(ValueLabel(), std::to_wstring(c.level));
    enc.DragTo(0);  // released: the slider no longer follows
    EXPECT_EQ(enc.Level(), c.level);
  }
}

TEST_F(EncTest, ABarPressOnlyShowsTheStrengthUntilTheSliderIsReleased) {
  WriteSoftwareDword(kStrengthKey, kHeadsetValue, 15);
  enc.InitEnc();
  enc.JumpTo(150 + 10);  // the slider's middle at the top of the travel
  EXPECT_EQ(enc.Level(), 30);
  EXPECT_EQ(ValueLabel(), L"30");
  EXPECT_EQ(window.FindImageByTag(panel::kEncSliderTag)->Top(), 150);
  enc.ToggleFunction();  // the block goes out as it stood
  EXPECT_NE(DumpLine("sdk values").find("enc-strength 15 "), std::string::npos) << DumpLine("sdk values");
  EXPECT_EQ(Stored(kStrengthKey, kHeadsetValue), 15u);
  enc.PressSlider(160);
  enc.ReleaseSlider();
  EXPECT_NE(DumpLine("sdk values").find("enc-strength 30 "), std::string::npos) << DumpLine("sdk values");
  EXPECT_EQ(Stored(kStrengthKey, kHeadsetValue), 30u);
}

// The form's handlers, as the window's controls call them.
class EncPageTest : public EncTest {
 protected:
  EncPageTest() {
    features.Configure(settings);
    features.RegisterHandlers(window.Form());
  }
  void Click(const wchar_t* handler) {
    const ui::THandler* found = window.Form().FindHandler(handler);
    ASSERT_NE(found, nullptr) << handler;
    std::get<ui::TNotifyEvent> (*found)(nullptr);
  }

  panel::FeatureSteps features{window};
};

TEST_F(EncPageTest, ADeviceWithoutAStrengthWarnsOnEveryControlAndChangesNothing) {
  WriteSoftwareDword(kSoftwareKey, L"VoiceMagicEnable", 1);
  features.ReadVoiceSettingsFromDevice();
  EXPECT_FALSE(features.NoiseCancellationAvailable());
  EXPECT_FALSE(window.Shown().encOn);
  const wchar_t* handlers[] = {L"ENCFunctionImageClick", L"VMFunctionImageClick", L"VMEffectNoneImageClick",
                               L"VMEffect2ImageClick", L"VMEffect4ImageClick"};
  for (const wchar_t* handler : handlers) Click(handler);
  EXPECT_EQ(window.unavailableWarnings, 5);
  EXPECT_FALSE(window.Shown().encOn);
  EXPECT_FALSE(window.Shown().vmOn) << "VoiceMagic is not read without noise cancellation";
  EXPECT_EQ(window.Shown().vmMode, 0);
  EXPECT_NE(DumpLine("sdk switches").find(" enc 0 vm 0"), std::string::npos) << DumpLine("sdk switches");
}

TEST_F(EncPageTest, TheButtonsToggleEncAndVoiceMagicAndChooseAVoice) {
  WriteSoftwareDword(kStrengthKey, kHeadsetValue, 20);
  WriteSoftwareDword(kSoftwareKey, L"VoiceMagicEnable", 0);
  features.ReadVoiceSettingsFromDevice();
  Click(L"ENCFunctionImageClick");
  Click(L"VMFunctionImageClick");
  Click(L"VMEffect4ImageClick");
  EXPECT_EQ(window.unavailableWarnings, 0);
  EXPECT_FALSE(window.Shown().encOn);
  EXPECT_TRUE(window.Shown().vmOn);
  EXPECT_EQ(window.Shown().vmMode, 4);
  EXPECT_NE(DumpLine("sdk switches").find(" enc 0 vm 1"), std::string::npos) << DumpLine("sdk switches");
  EXPECT_NE(DumpLine("sdk values").find("vm-pitch 12 "), std::string::npos);
  EXPECT_EQ(Stored(kSoftwareKey, L"VoiceMagicEnable"), 1u);
  EXPECT_EQ(Stored(kSoftwareKey, L"VoiceMagicLevel"), 24u);
  // The device is gone: shown off, VoiceMagic stored off.
  features.ShowSoundSwitchesOff();
  EXPECT_FALSE(window.Shown().vmOn);
  EXPECT_EQ(Stored(kSoftwareKey, L"VoiceMagicEnable"), 0u);
}

TEST(EncButtonTest, EachPinIsReadFromItsBitAndPressedWhenTheBitIsLow) {
  const struct {
    int gpio;
    int byte;
    BYTE bit;
  } pins[] = {{0, 2, 0x01}, {1, 2, 0x02}, {2, 2, 0x04}, {3, 2, 0x08}, {8, 3, 0x01}, {9, 3, 0x02}};
  for (const auto& pin : pins) {
    SCOPED_TRACE(pin.gpio);
    panel::ButtonReport released{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    panel::ButtonReport pressed = released;
    pressed[pin.byte] = static_cast<BYTE>(pressed[pin.byte] & ~pin.bit);
    EXPECT_FALSE(panel::EncButtonPressed(pin.gpio, released));
    EXPECT_TRUE(panel::EncButtonPressed(pin.gpio, pressed));
    panel::ButtonReport othersLow{};
    othersLow[pin.byte] = pin.bit;
    EXPECT_FALSE(panel::EncButtonPressed(pin.gpio, othersLow)) << "only the pin's own bit counts";
  }
  EXPECT_FALSE(panel::EncButtonPressed(5, panel::ButtonReport{})) << "a pin no report carries";
}

TEST_F(EncTest, TheButtonOnPin9SkipsTheFirstReportThenTogglesOnEachPress) {
  settings.encGpio = 9;
  WriteSoftwareDword(kStrengthKey, kHeadsetValue, 8);
  enc.InitEnc();
  const panel::ButtonReport pressed{0, 0, 0, 0x00, 0};
  const panel::ButtonReport released{0, 0, 0, 0x02, 0};
  EXPECT_EQ(enc.SendEncButton(pressed), 0) << "the first report is ignored";
  EXPECT_TRUE(enc.On());
  EXPECT_EQ(enc.SendEncButton(released), -1);
  EXPECT_TRUE(enc.On());
  EXPECT_EQ(enc.SendEncButton(pressed), 0);
  EXPECT_FALSE(enc.On());
  EXPECT_NE(DumpLine("sdk switches").find(" enc 0 "), std::string::npos) << DumpLine("sdk switches");
  EXPECT_EQ(enc.SendEncButton(pressed), 0);
  EXPECT_TRUE(enc.On());
  EXPECT_NE(DumpLine("sdk switches").find(" enc 1 "), std::string::npos) << DumpLine("sdk switches");
}

}  // namespace
}  // namespace test
