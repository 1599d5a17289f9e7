// The Plugin menu from the plugin folder's listing and [Application], and
// the program path of a clicked item.
#include "panel/core/plugin_menu.h"

#include <gtest/gtest.h>

#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"

namespace {

class PluginMenuTest : public ::testing::Test {
 protected:
  PluginMenuTest() : menu_(&owner_) {}

  // Replaces the whole configuration file, so a test calls it once with all its lines, each ending
  // in CR LF.
  void Configure(const std::string& application) {
    test::WriteMachineFile(machine_, "AudioConfig.cfg", "[Application]\r\n" + application);
  }

  std::vector<std::wstring> Captions() const {
    std::vector<std::wstring> captions;
    for (int i = 0; i < menu_.Count(); ++i) captions.push_back(menu_.Items(i)->Caption());
    return captions;
  }

  test::TestMachine machine_;
  // Declared before menu_, which takes its address on construction.
  ui::TMenuItem owner_{nullptr};
  ui::TMenuItem menu_;
  const panel::PluginPlaces places_{L"C:\\Program Files\\KVN\\", L"Plugin", L"C:\\AudioConfig.cfg"};
};

TEST_F(PluginMenuTest, ListsTheEnabledSubfoldersInListOrder) {
  // Only a nonzero number enables a plugin, so 7 counts like 1. Bass has no number and Missing has
  // no entry, and both stay out.
  Configure("Echo=1\r\nReverb=0\r\nStudio=7\r\nBass=x\r\n");
  const std::vector<std::wstring> listed = {L"Bass", L"Echo", L"Missing", L"Reverb", L"Studio"};
  int clicks = 0;
  EXPECT_EQ(panel::BuildPluginMenu(menu_, listed, places_, [&](ui::TObject*) { ++clicks; }), 2);
  EXPECT_EQ(Captions(), (std::vector<std::wstring>{L"Echo", L"Studio"}));
  for (int i = 0; i < menu_.Count(); ++i) {
    EXPECT_TRUE(menu_.Items(i)->RadioItem());
    EXPECT_TRUE(menu_.Items(i)->AutoCheck());
  }

  // One click has to do two things: run the handler and, through AutoCheck, check the item. As
  // radio items, the two then uncheck each other.
  menu_.Items(1)->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(panel::AnyPluginChecked(menu_));
  menu_.Items(0)->Click();
  EXPECT_TRUE(menu_.Items(0)->Checked());
  EXPECT_FALSE(menu_.Items(1)->Checked()) << "only one plugin runs at a time";
  panel::UncheckPlugins(menu_);
  EXPECT_FALSE(panel::AnyPluginChecked(menu_));
}

TEST_F(PluginMenuTest, NoPluginFolderOrNoEnabledPluginGivesNoItem) {
  Configure("Echo=0\r\n");
  // The first call has no subfolder to list, the second has one that is switched off.
  EXPECT_EQ(panel::BuildPluginMenu(menu_, {}, places_, nullptr), 0);
  EXPECT_EQ(panel::BuildPluginMenu(menu_, {L"Echo"}, places_, nullptr), 0);
  EXPECT_EQ(menu_.Count(), 0);
}

TEST_F(PluginMenuTest, ANameIsCutTo31Characters) {
  const std::wstring name(31, L'n');
  // The configuration knows only the 31-character name while the folder's has 35, so the cut must
  // happen before the lookup for the item to appear.
  Configure(std::string(31, 'n') + "=1\r\n");
  EXPECT_EQ(panel::BuildPluginMenu(menu_, {name + L"tail"}, places_, nullptr), 1);
  EXPECT_EQ(Captions(), (std::vector<std::wstring>{name}));
}

// A single ampersand marks the accelerator and is dropped, while a doubled one stands for a real
// ampersand. The cleaned name is used twice, for the folder and for the program in it.
TEST_F(PluginMenuTest, TheProgramPathDropsTheCaptionsAccelerators) {
  struct Case {
    const wchar_t* caption;
    const wchar_t* program;
  };
  const Case cases[] = {
      {L"Echo", L"C:\\Program Files\\KVN\\Plugin\\Echo\\Echo.exe"},
      {L"&Echo", L"C:\\Program Files\\KVN\\Plugin\\Echo\\Echo.exe"},
      {L"Rock&&Roll", L"C:\\Program Files\\KVN\\Plugin\\Rock&Roll\\Rock&Roll.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(panel::PluginProgramPath(places_, c.caption), c.program) << c.caption;
}

}  // namespace
