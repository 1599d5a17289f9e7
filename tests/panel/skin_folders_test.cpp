#include "panel/look/skin_folders.h"

#include <gtest/gtest.h>

#include "common/resolution_folder.h"
#include "platform/environment.h"
#include "tests/panel/skin_fixture.h"

namespace panel {
namespace {

TEST(SkinFoldersTest, TheScreenSizeFolderNeedsStrictlyMorePixelsThanItsSize) {
  const struct {
    int width, height;
    const wchar_t* folder;
  } cases[] = {
      {1920, 1080, L"1366x768\\"},  // exactly 1920 × 1080 is not more
      {1920, 1200, L"1920x1080\\"}, {2560, 1440, L"1920x1080\\"},
      {1366, 768, L"960x540\\"},    {1280, 1024, L"1366x768\\"},
      {1367, 768, L"1366x768\\"},   {960, 540, L""},
      {961, 540, L"960x540\\"},     {800, 600, L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolutionFolder(c.width, c.height), c.folder) << c.width << " x " << c.height;
  }
}

TEST(SkinFoldersTest, ThePanelChoosesByThePrimaryScreen) {
  test::TestMachine machine(test::ScreenSpec(1920, 1200));
  EXPECT_EQ(ChooseResolutionFolder(), L"1920x1080\\");
}

TEST(SkinFoldersTest, ChoicesComeFromThePerUserCopyOnlyWhenItExists) {
  test::SkinFixture fixture;
  const std::wstring perUser = PerUserConfigPath(L"KVN");
  EXPECT_EQ(perUser, L"C:\\Users\\User\\AppData\\Roaming\\KVN\\AudioConfig.cfg");

  UserChoices none = ReadUserChoices(perUser);
  EXPECT_EQ(none.languageName, L"");
  EXPECT_EQ(none.skinName, L"");
  SaveUserChoices(perUser, L"German", L"Ember");
  EXPECT_TRUE(fixture.ReadPerUserConfig().empty()) << "the panel never creates the per-user copy";

  fixture.WritePerUserConfig("Graphite");
  const UserChoices read = ReadUserChoices(perUser);
  EXPECT_EQ(read.languageName, L"French");
  EXPECT_EQ(read.skinName, L"Graphite");

  SaveUserChoices(perUser, L"German", L"Ember");
  const UserChoices saved = ReadUserChoices(perUser);
  EXPECT_EQ(saved.languageName, L"German");
  EXPECT_EQ(saved.skinName, L"Ember");
}

TEST(SkinFoldersTest, AnOverlongAppDataCountsAsAbsent) {
  test::SkinFixture fixture;
  SetEnvironmentVariableW(L"APPDATA", (L"C:\\" + std::wstring(300, L'a')).c_str());
  EXPECT_EQ(PerUserConfigPath(L"KVN"), L"\\KVN\\AudioConfig.cfg");
}

TEST(SkinFoldersTest, ASkinWithoutTheScreenSizeFolderComesFromItsTopFolder) {
  test::SkinFixture fixture(1920, 1200);
  fixture.WriteSkin("1920x1080/Graphite", {});
  fixture.WriteSkin("Ember", {});

  const SkinFolders graphite = ChooseSkinFolders(fixture.config, L"Graphite");
  EXPECT_EQ(graphite.SettingFile(), L"C:\\KV\\Skin\\1920x1080\\Graphite\\SkinSetting.ini");
  EXPECT_EQ(graphite.TopSettingFile(), L"C:\\KV\\Skin\\Graphite\\SkinSetting.ini");

  const SkinFolders ember = ChooseSkinFolders(fixture.config, L"Ember");
  EXPECT_EQ(ember.resolution, L"");
  EXPECT_EQ(ember.SettingFile(), L"C:\\KV\\Skin\\Ember\\SkinSetting.ini");
  EXPECT_EQ(ember.RegionFile(), L"C:\\KV\\Skin\\Ember\\MainForm_Frame.rgn");

  const SkinFolders unnamed = ChooseSkinFolders(fixture.config, L"");
  EXPECT_EQ(unnamed.SettingFile(), L"C:\\KV\\Skin\\SkinSetting.ini") << "no choice: the skin root itself";
}

}  // namespace
}  // namespace panel
