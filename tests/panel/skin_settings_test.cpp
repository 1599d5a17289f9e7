#include "panel/look/skin_settings.h"

#include <gtest/gtest.h>

#include "panel/look/skin_keys.h"
#include "tests/panel/skin_fixture.h"
#include "ui/sysutils.h"

namespace panel {
namespace {

struct EntryCase {
  const wchar_t* value;
  int defaultPage;
  bool oldVersion;
  SkinImageEntry expected;
};

TEST(SkinSettingsTest, AnImageValueGivesOnlyTheFieldsItNames) {
  const EntryCase cases[] = {
      // Only a file name: the control keeps its place and takes its picture's size.
      {L"a.bmp", 1, false, {L"a.bmp", 0, 0, 0, 0, 1, false, false, false, false}},
      {L"a.bmp,10,20,30,40,3", 1, false, {L"a.bmp", 10, 20, 30, 40, 3, true, true, true, true}},
      {L"a.bmp,,20,,40", 5, false, {L"a.bmp", 0, 20, 0, 40, 5, false, true, false, true}},
      {L"a.bmp,x,-7px,+3", 0, false, {L"a.bmp", 0, -7, 3, 0, 0, true, true, true, false}},  // lenient
      {L"a.bmp,10,20,30,40,,", 2, false, {L"a.bmp", 10, 20, 30, 40, 2, true, true, true, true}},
      {L"a.bmp,1,2,3,4,5,6,7",
       1,
       false,
       {L"a.bmp", 1, 2, 3, 4, 5, true, true, true, true}},  // surplus dropped
      {L"\"a,b.bmp\",1", 1, false, {L"a,b.bmp", 1, 0, 0, 0, 1, true, false, false, false}},
      {L"", 4, false, {L"", 0, 0, 0, 0, 4, false, false, false, false}},
      // OldVersion moves paged entries in the coordinates they give.
      {L"a.bmp,10,20", 1, true, {L"a.bmp", 402, 124, 0, 0, 1, true, true, false, false}},
      {L"a.bmp,10,20", 0, true, {L"a.bmp", 10, 20, 0, 0, 0, true, true, false, false}},
      {L"a.bmp,,20,5,5,0", 3, true, {L"a.bmp", 0, 124, 5, 5, 0, false, true, true, true}},
  };
  for (const EntryCase& c : cases) {
    const SkinImageEntry e = ParseImageEntry(c.value, c.defaultPage, c.oldVersion);
    const SkinImageEntry& x = c.expected;
    SCOPED_TRACE(testing::Message() << "value " << testing::PrintToString(std::wstring(c.value)));
    EXPECT_EQ(e.fileName, x.fileName);
    EXPECT_EQ(std::make_tuple(e.left, e.top, e.width, e.height, e.page),
              std::make_tuple(x.left, x.top, x.width, x.height, x.page));
    EXPECT_EQ(std::make_tuple(e.hasLeft, e.hasTop, e.hasWidth, e.hasHeight),
              std::make_tuple(x.hasLeft, x.hasTop, x.hasWidth, x.hasHeight));
  }
}

TEST(SkinSettingsTest, LongFileNamesAndItemsAreCutToTheirSlots) {
  const std::wstring longName(200, L'n');
  EXPECT_EQ(ParseImageEntry(longName + L",1", 1, false).fileName, longName.substr(0, 63));
  const SkinImageEntry e = ParseImageEntry(L"a.bmp," + std::wstring(130, L'0') + L"5", 1, false);
  EXPECT_EQ(e.left, 0) << "the digit past the 127th character is cut off";
}

TEST(SkinSettingsTest, TheKeyTableGivesPagesAndDrivenControls) {
  const struct {
    const wchar_t *section, *key, *control;
    int page;
  } cases[] = {
      {L"Main", L"CloseImageUp", L"CloseImage", 0},
      {L"Main", L"PageEQDownImage", L"PageEQImage", 0},
      {L"Main", L"LedImageDown", L"LEDImage", 0},
      {L"Main", L"MainLeftImage3", L"MainLeftImage", 0},
      {L"Main", L"DeviceUnActiveUpImage", L"DeviceOutImage", 0},
      {L"EQ", L"EQS2ImageDown", L"EQS2Image", 1},
      {L"EQ", L"EQ60HzBarDownImage", L"EQ60HzBarDownImage", 0},
      {L"3D", L"D3AlphaInvImage", L"D3AlphaImage", 5},
      {L"Effect", L"EffectPicLivingroomImage", L"EffectPicImage", 2},
      {L"Effect", L"EffectTheaterDownImage", L"EffectTheaterImage", 2},
      {L"Mic", L"MicBarDownImage", L"MicBarDownImage", 0},
      {L"Virtual7ch1", L"VirtualNarrowDownImage", L"VirtualNarrowImage", 4},
      {L"LED", L"ColorSingleCheckUpImage", L"ColorSingleCheckImage", 6},
      {L"ENC", L"ENCFunctionDownImage", L"ENCFunctionImage", 7},
      {L"VoiceMagic", L"VMEffect3UpImage", L"VMEffect3Image", 8},
  };
  for (const auto& c : cases) {
    const int index = FindSkinImageKey(c.section, c.key);
    ASSERT_GE(index, 0) << testing::PrintToString(std::wstring(c.key));
    EXPECT_EQ(SkinImageKeys()[index].control, c.control);
    EXPECT_EQ(SkinImageKeys()[index].defaultPage, c.page) << testing::PrintToString(std::wstring(c.key));
  }
  const int about = FindSkinImageKey(L"about", L"LOGOIMAGE");
  ASSERT_GE(about, 0) << "names compare without regard to case";
  EXPECT_TRUE(SkinImageKeys()[about].aboutWindow);
  EXPECT_FALSE(SkinImageKeys()[FindSkinImageKey(L"Main", L"LogoImage")].aboutWindow);
  EXPECT_EQ(FindSkinImageKey(L"EQ", L"CloseImageUp"), -1) << "a key of another section";
}

struct SkinLoadTest : ::testing::Test {
  test::SkinFixture fixture;
  SkinFolders folders{L"C:\\KV\\Skin\\", L"1920x1080\\", L"Graphite"};
  SkinSettings skin;
};

TEST_F(SkinLoadTest, EntriesAndNumbersComeFromTheSkinAndLedKeysFromItsTopFolder) {
  fixture.WriteSkin("1920x1080/Graphite",
                    {{"Main", {"CloseImageUp=Close.png,700,4", "BevelLine=1", "BevelLine2=0"}},
                     {"EQ", {"EQS1ImageDown=S1.png,10,20,30,40", "EQSlider=150,60"}},
                     {"Virtual7ch1", {"VirtualCenter=400,300,100"}},
                     {"LED", {"LEDPageMode=1", "Color01Shape=1,1,1,1,1"}}});
  fixture.WriteSkinFile("Graphite/SkinSetting.ini",
                        "[LED]\r\nLEDPageMode=2\r\nLEDFastRightSide=1\r\n"
                        "Color01Shape=5,6,20,21,4\r\nColorSingleShape=,6,20,21,4\r\n");
  fixture.WritePackageConfig("0", 1);

  LoadSkinSettings(folders, /*oldVersion=*/true, skin);
  const SkinImageEntry& close = skin.Entry(L"Main", L"CloseImageUp");
  EXPECT_EQ(close.fileName, L"Close.png");
  EXPECT_EQ(std::make_pair(close.left, close.top), std::make_pair(700, 4)) << "Main entries never shift";
  const SkinImageEntry& preset = skin.Entry(L"EQ", L"EQS1ImageDown");
  EXPECT_EQ(std::make_pair(preset.left, preset.top), std::make_pair(402, 124));
  EXPECT_EQ(skin.Entry(L"EQ", L"EQS2ImageDown").fileName, L"") << "absent keys read empty";

  const SkinNumbers& n = skin.numbers;
  EXPECT_EQ(n.eqSlider.top, 254);
  EXPECT_EQ(n.eqSlider.travel, 60);
  EXPECT_EQ(n.micSlider.top, 304);
  EXPECT_EQ(n.micProgressLength, 150);
  EXPECT_EQ(n.encSlider.top, 300) << "the ENC slider has no OldVersion shift";
  EXPECT_EQ(std::make_tuple(n.virtualCenterX, n.virtualCenterY, n.virtualRadius),
            std::make_tuple(792, 404, 100));
  EXPECT_TRUE(n.bevelLine);
  EXPECT_FALSE(n.bevelLine2);
  EXPECT_EQ(n.ledPageMode, 2) << "from the top folder, not the screen-size folder";
  EXPECT_EQ(n.ledFastRightSide, 1);
  EXPECT_TRUE(n.swatches[0].given);
  EXPECT_EQ(std::make_tuple(n.swatches[0].left, n.swatches[0].top, n.swatches[0].width, n.swatches[0].height,
                            n.swatches[0].shape),
            std::make_tuple(5, 6, 20, 21, 4));
  EXPECT_FALSE(n.swatches[7].given) << "an empty first item leaves the swatch alone";
  EXPECT_FALSE(n.swatches[1].given);
}

TEST_F(SkinLoadTest, ALoadClearsTheOldSkinAndKeepsTheRadiusItReplaces) {
  fixture.WriteSkin("1920x1080/Graphite",
                    {{"Main", {"CloseImageUp=Close.png"}}, {"Virtual7ch1", {"VirtualCenter=400,300,100"}}});
  LoadSkinSettings(folders, false, skin);
  EXPECT_EQ(skin.numbers.previousVirtualRadius, 0);

  fixture.WriteSkin("1920x1080/Graphite", {{"Virtual7ch1", {"VirtualCenter=400,300,150"}}});
  LoadSkinSettings(folders, false, skin);
  EXPECT_EQ(skin.Entry(L"Main", L"CloseImageUp").fileName, L"");
  EXPECT_EQ(skin.numbers.previousVirtualRadius, 100);
  EXPECT_EQ(skin.numbers.virtualRadius, 150);
}

TEST_F(SkinLoadTest, AStrictKeyThatIsMissingShortOrNotANumberFailsTheLoad) {
  const struct {
    const char *section, *line;
  } cases[] = {
      {"EQ", "EQSlider=150"},       {"EQ", "EQSlider=150,6x"},         {"EQ", "EQSlider="},
      {"Mic", "MicSlider=,80"},     {"Mic", "MicProgressLength=lots"}, {"Virtual7ch1", "VirtualCenter=1,2"},
      {"ENC", "ENCSlider=300,9 0"}, {"ENC", "ENCSlider=1e3,5"},
  };
  for (const auto& c : cases) {
    fixture.WriteSkin("1920x1080/Graphite", {{c.section, {c.line}}});
    EXPECT_THROW(LoadSkinSettings(folders, false, skin), ui::EConvertError) << c.line;
  }
  fixture.WriteSkin("1920x1080/Graphite", {{"ENC", {"ENCSlider=$10,0x20"}}});
  LoadSkinSettings(folders, false, skin);
  EXPECT_EQ(skin.numbers.encSlider.top, 16) << "the library's conversion takes hexadecimal";
}

TEST_F(SkinLoadTest, AMissingSkinHidesEverythingAndFailsOnTheFirstStrictKey) {
  skin.entries.assign(SkinImageKeys().size(), SkinImageEntry{L"old.bmp"});
  try {
    LoadSkinSettings(folders, false, skin);
    FAIL() << "no conversion error";
  } catch (const ui::EConvertError& error) {
    EXPECT_EQ(error.Message(), L"'' is not a valid integer value");
  }
  for (const SkinImageEntry& entry : skin.entries) EXPECT_EQ(entry.fileName, L"");
}

}  // namespace
}  // namespace panel
