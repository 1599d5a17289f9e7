/*
 * Runs the skin engine as the window does, from picking the remembered skin to switching skins by
 * menu click. Start calls Begin, BuildMenu, ApplyStartRegion and LoadAndApply in that order, and a
 * click then goes through SkinMenuClick. Skin folders and config files are the input; the tests
 * read the outcome from the menu, the close button's picture, the per-user config and the calls
 * the hooks recorded. A test that wants a remembered skin must write the per-user config before
 * Begin.
 */
#include "panel/look/skin_engine.h"

#include <gtest/gtest.h>

#include "panel/look/skin_menu.h"
#include "tests/panel/skin_fixture.h"
#include "ui/region.h"
#include "ui/sysutils.h"

namespace panel {
namespace {

// Window calls and lighting calls go into separate lists, so a test can compare one order exactly
// without the other mixed in.
struct RecordingHooks : SkinWindowHooks {
  void ApplyLanguageTexts() override { calls.push_back("texts"); }
  void RefreshFeatureDisplays() override { calls.push_back("features"); }
  void RefreshLedPage() override { calls.push_back("led"); }
  // std::to_string prints six decimals, so a factor of 1.5 is recorded as "rescale 1.500000".
  void RescaleSpeakers(double factor) override { calls.push_back("rescale " + std::to_string(factor)); }
  // The lighting's part: told of each loaded skin, then asked for the swatches' colours.
  void SkinLoaded(const SkinNumbers&) override { lighting.push_back("loaded"); }
  std::array<ui::TColor, kSwatchKeys.size()> SwatchColours() override {
    lighting.push_back("colours");
    return {};
  }
  std::vector<std::string> calls;
  std::vector<std::string> lighting;
};

struct SkinEngineTest : ::testing::Test {
  SkinEngineTest() {
    // The last VirtualCenter number is 100 here and 150 in ember, so switching from this skin to
    // ember rescales the speakers by 150 / 100 = 1.5.
    fixture.WriteSkin("1920x1080/Graphite",
                      {{"Main", {"CloseImageUp=Close.png"}}, {"Virtual7ch1", {"VirtualCenter=400,300,100"}}});
    // The lower-case name tests the sorting: by plain character codes ember would come after Zinc,
    // but the menu has to list it first.
    fixture.WriteSkin("1920x1080/ember", {{"Main", {"CloseImageUp=CloseEmber.png"}},
                                          {"Virtual7ch1", {"VirtualCenter=400,300,150"}}});
    fixture.WriteSkin("1920x1080/Zinc", {});
    fixture.WriteSkinFile("1920x1080/SetupBackground.jpg", "not a skin");  // files are no menu items
  }
  ui::TMenuItem& SkinMenu() const {
    return *dynamic_cast<ui::TMenuItem*>(fixture.form->FindComponent(L"SkinMenu"));
  }
  // Start-up as the window runs it; the menu's clicks switch with `state`.
  void Start() {
    // Begin settles the skin name and the screen-size folder. BuildMenu is given neither, so it
    // depends on Begin having run to know what to list and which item to check.
    engine.Begin();
    engine.BuildMenu(SkinMenu(), [this](ui::TObject* sender) {
      clickResult = engine.SkinMenuClick(*dynamic_cast<ui::TMenuItem*>(sender), state, L"French");
    });
    engine.ApplyStartRegion();
    engine.LoadAndApply(state);
  }
  // Gives the captions in menu order, with " *" after a checked item, so one comparison covers
  // names, order and check mark.
  std::vector<std::wstring> Captions() const {
    std::vector<std::wstring> captions;
    for (int i = 0; i < SkinMenu().Count(); ++i) {
      captions.push_back(SkinMenu().Items(i)->Caption() + (SkinMenu().Items(i)->Checked() ? L" *" : L""));
    }
    return captions;
  }
  std::wstring CloseSource() const { return fixture.Image(L"CloseImage").Picture()->Source(); }

  test::SkinFixture fixture{1920, 1200};
  RecordingHooks hooks;
  // Declared after the fixture and the hooks because it is built from them; members are built in
  // order of declaration.
  SkinEngine engine{*fixture.form, fixture.config, hooks};
  DisplayState state;
  // An empty result means a successful switch, so the start value is a text that shows when the
  // click did not reach the handler.
  std::wstring clickResult = L"(not clicked)";
};

TEST_F(SkinEngineTest, TheMenuListsTheSkinsAlphabeticallyAndChecksTheRememberedOne) {
  fixture.WritePerUserConfig("Graphite");
  Start();
  EXPECT_EQ(engine.SkinCount(), 3);
  EXPECT_EQ(Captions(), (std::vector<std::wstring>{L"ember", L"Graphite *", L"Zinc"}));
  EXPECT_EQ(CloseSource(), L"C:\\KV\\Skin\\1920x1080\\Graphite\\Close.png");
  // A start calls just the LED hook; texts, features and rescaling come with a switch.
  EXPECT_EQ(hooks.calls, std::vector<std::string>{"led"});
}

TEST_F(SkinEngineTest, WithoutTheNamedSkinTheFirstItemIsChecked) {
  EXPECT_EQ(BuildSkinMenu(SkinMenu(), L"C:\\KV\\Skin\\", L"1920x1080\\", L"Gone", {}), 3);
  EXPECT_EQ(Captions(), (std::vector<std::wstring>{L"ember *", L"Graphite", L"Zinc"}));
  EXPECT_EQ(BuildSkinMenu(SkinMenu(), L"C:\\KV\\Nowhere\\", L"", L"Gone", {}), 0);
}

TEST_F(SkinEngineTest, OnlyFoldersWithASkinDescriptionAreOffered) {
  // Below every screen size the list is the skin root itself, beside its
  // screen-size folders; a folder with no description anywhere is no skin.
  fixture.WriteSkin("Graphite", {{"Main", {"CloseImageUp=Close.png"}}});
  fixture.WriteSkinFile("1366x768/Graphite/SkinSetting.ini", "[Main]\r\n");
  fixture.WriteSkinFile("Notes/readme.txt", "no skin");
  fixture.WriteSkinFile("1920x1080/Empty/readme.txt", "no skin");
  EXPECT_EQ(BuildSkinMenu(SkinMenu(), L"C:\\KV\\Skin\\", L"", L"Graphite", {}), 1);
  EXPECT_EQ(Captions(), (std::vector<std::wstring>{L"Graphite *"}));
  // At a screen size, a skin there or in its top folder is one; Empty is not.
  SkinMenu().Clear();
  EXPECT_EQ(BuildSkinMenu(SkinMenu(), L"C:\\KV\\Skin\\", L"1920x1080\\", L"Graphite", {}), 3);
  EXPECT_EQ(Captions(), (std::vector<std::wstring>{L"ember", L"Graphite *", L"Zinc"}));
}

TEST_F(SkinEngineTest, ARememberedSkinThatIsGoneGivesWayToThePackageDefault) {
  // The null entry stands for a user without a config file: the remembered name is then empty, but
  // the engine still ends up with Graphite.
  for (const char* remembered : std::initializer_list<const char*>{"Gone", nullptr}) {
    if (remembered) fixture.WritePerUserConfig(remembered);
    SkinEngine fresh{*fixture.form, fixture.config, hooks};
    const UserChoices choices = fresh.Begin();
    EXPECT_EQ(choices.skinName, remembered ? L"Gone" : L"");
    EXPECT_EQ(fresh.SkinName(), L"Graphite");
    EXPECT_EQ(fresh.ResolutionFolder(), L"1920x1080\\");
    // Clears the way for the next round, which must find no per-user file. Removing a file that is
    // not there is no error.
    std::filesystem::remove(fixture.machine.DriveC() / "Users/User/AppData/Roaming/KVN/AudioConfig.cfg");
  }
}

TEST_F(SkinEngineTest, AClickSwitchesTheSkinAndRemembersIt) {
  fixture.WritePerUserConfig("Graphite");
  Start();
  // Drops the calls made by Start, so the list below holds those of the click alone.
  hooks.calls.clear();
  SkinMenu().Items(0)->Click();
  EXPECT_EQ(clickResult, L"");
  EXPECT_EQ(engine.SkinName(), L"ember");
  EXPECT_EQ(Captions(), (std::vector<std::wstring>{L"ember *", L"Graphite", L"Zinc"}));
  EXPECT_EQ(CloseSource(), L"C:\\KV\\Skin\\1920x1080\\ember\\CloseEmber.png");
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"led", "texts", "features", "rescale 1.500000"}));
  EXPECT_NE(fixture.ReadPerUserConfig().find("DefaultSkin=ember"), std::string::npos);
  // The language handed to SkinMenuClick is saved along with the skin.
  EXPECT_NE(fixture.ReadPerUserConfig().find("DefaultLanguage=French"), std::string::npos);
}

// The swatches are filled with the colours the lighting has after hearing
// of the skin (its defaults), at start and at each switch.
TEST_F(SkinEngineTest, EveryLoadedSkinReachesTheLightingBeforeItsSwatchesAreFilled) {
  fixture.WritePerUserConfig("Graphite");
  Start();
  SkinMenu().Items(0)->Click();
  // The first pair comes from Start and the second from the click.
  EXPECT_EQ(hooks.lighting, (std::vector<std::string>{"loaded", "colours", "loaded", "colours"}));
}

TEST_F(SkinEngineTest, AnAmpersandInTheCaptionIsNotPartOfTheSkinName) {
  // A single ampersand marks the shortcut key and is dropped, even at the end, while a double one
  // stands for one real ampersand.
  const struct {
    const wchar_t *caption, *name;
  } cases[] = {
      {L"&ember", L"ember"}, {L"Gr&aphite", L"Graphite"}, {L"Rock&&Roll", L"Rock&Roll"}, {L"x&", L"x"}};
  for (const auto& c : cases) EXPECT_EQ(SkinNameFromCaption(c.caption), c.name);
  // Longer names are cut to 127 characters.
  EXPECT_EQ(SkinNameFromCaption(std::wstring(200, L's')).size(), 127u);

  fixture.WritePerUserConfig("Graphite");
  Start();
  SkinMenu().Items(0)->SetCaption(L"&ember");
  SkinMenu().Items(0)->Click();
  EXPECT_EQ(engine.SkinName(), L"ember");
  EXPECT_EQ(CloseSource(), L"C:\\KV\\Skin\\1920x1080\\ember\\CloseEmber.png");
}

TEST_F(SkinEngineTest, ASkinThatCannotLoadLeavesTheOldOneAndSaysWhy) {
  fixture.WritePerUserConfig("Graphite");
  // The slider's place has to be a number, so loading this skin fails while its settings are being
  // read.
  fixture.WriteSkinFile("1920x1080/Broken/SkinSetting.ini", "[EQ]\r\nEQSlider=top\r\n");
  Start();
  ASSERT_EQ(SkinMenu().Items(0)->Caption(), L"Broken");
  SkinMenu().Items(0)->Click();
  EXPECT_EQ(clickResult, L"'top' is not a valid integer value");
  EXPECT_EQ(engine.SkinName(), L"Graphite");
  // The menu now reads Broken, ember, Graphite, Zinc, so the old skin is item 2 and has to keep
  // its check mark.
  EXPECT_EQ(Captions()[2], L"Graphite *");
  EXPECT_EQ(CloseSource(), L"C:\\KV\\Skin\\1920x1080\\Graphite\\Close.png");
  EXPECT_NE(fixture.ReadPerUserConfig().find("DefaultSkin=Graphite"), std::string::npos);
}

TEST_F(SkinEngineTest, AMenuSkinWithoutTheScreenSizeFolderComesFromItsTopFolder) {
  fixture.WritePerUserConfig("Graphite");
  fixture.WriteSkinFile("1920x1080/Zinc/readme.txt", "no settings here");
  fixture.WriteSkin("Zinc", {{"Main", {"CloseImageUp=CloseZinc.png"}}});
  // The constructor gave Zinc a description at this screen size. Without it the folder still
  // exists, but the settings can come just from the top folder Zinc written above.
  std::filesystem::remove(fixture.machine.DriveC() / "KV/Skin/1920x1080/Zinc/SkinSetting.ini");
  Start();
  SkinMenu().Items(2)->Click();
  EXPECT_EQ(clickResult, L"");
  EXPECT_EQ(CloseSource(), L"C:\\KV\\Skin\\Zinc\\CloseZinc.png");
  EXPECT_EQ(engine.ResolutionFolder(), L"1920x1080\\") << "the run's screen-size folder stays";
}

TEST_F(SkinEngineTest, AStartSkinMissingAtTheScreenSizeIsTakenFromTheSkinRoot) {
  fixture.WritePerUserConfig("Old");
  fixture.WriteSkin("Old", {{"Main", {"CloseImageUp=CloseOld.png"}}});
  Start();
  // Unlike a menu switch, a start from the skin root empties the screen-size folder for the run,
  // and the menu follows it.
  EXPECT_EQ(engine.ResolutionFolder(), L"");
  EXPECT_EQ(CloseSource(), L"C:\\KV\\Skin\\Old\\CloseOld.png");
  EXPECT_EQ(Captions(), (std::vector<std::wstring>{L"Old *"}))
      << "the menu lists the skin root's skins, not its screen-size folders";
}

TEST_F(SkinEngineTest, WithoutAPerUserCopyTheSkinLiesInTheScreenSizeFolderAndNothingIsSaved) {
  // With no skin name the path ends at the screen-size folder itself. This description makes that
  // folder a skin, so the engine does not fall back to Graphite.
  fixture.WriteSkin("1920x1080", {{"Main", {"CloseImageUp=CloseBare.png"}}});
  Start();
  EXPECT_EQ(engine.SkinName(), L"");
  EXPECT_EQ(CloseSource(), L"C:\\KV\\Skin\\1920x1080\\CloseBare.png");
  SkinMenu().Items(0)->Click();
  EXPECT_EQ(engine.SkinName(), L"ember");
  // The click does switch the skin, but it creates no per-user file where there was none.
  EXPECT_EQ(fixture.ReadPerUserConfig(), "");
}

TEST_F(SkinEngineTest, RegionCutIsStrictAtStart) {
  fixture.WritePerUserConfig("Graphite");
  // RegionCut has to be a number: "on" raises a conversion error instead of counting as off.
  fixture.WritePackageConfig("on", 0);
  engine.Begin();
  EXPECT_THROW(engine.ApplyStartRegion(), ui::EConvertError);

  fixture.WritePackageConfig("1", 0);
  // Begin is not run again after the config changed, so ApplyStartRegion must read RegionCut at
  // the time of the call.
  EXPECT_THROW(engine.ApplyStartRegion(), ui::EFOpenError) << "RegionCut on, no region file";
  ui::TRegion region;
  region.rects = {{0, 0, 300, 200}};
  region.bounds = {0, 0, 300, 200};
  const std::vector<uint8_t> data = ui::RegionToData(region);
  fixture.WriteSkinFile("1920x1080/Graphite/MainForm_Frame.rgn", std::string(data.begin(), data.end()));
  engine.ApplyStartRegion();
  EXPECT_TRUE(fixture.form->Region().has_value());
}

}  // namespace
}  // namespace panel
