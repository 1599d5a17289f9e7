// The Language menu and texts from the package as it is built: its
// configuration and language files are UTF-16LE, its top language folder
// holds the screen-size folders beside the languages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/package_config.h"
#include "panel/look/languages.h"
#include "tests/panel/language_fixture.h"

namespace panel_test {
namespace {

// Stands in for the main window. It hands out a display state the test owns, ignores page changes
// and records each saved language name, so a test can tell a saved choice from a mere load.
class NoWindow : public panel::LanguageWindow {
 public:
  const panel::DisplayState& Display() const override { return state; }
  void ShowPage(int) override {}
  void SaveUserChoices(const std::wstring& languageName) override { saved.push_back(languageName); }

  panel::DisplayState state;
  std::vector<std::wstring> saved;
};

class LanguagePackageTest : public LanguageFormTest {
 protected:
  // Copies the built package onto the test machine's drive C. The Panel folder is created first
  // because both copies go into it, and the configuration is read last, once the file is there to
  // be found beside the program path given.
  LanguagePackageTest() {
    const std::filesystem::path package = std::filesystem::path(KV_BIN_DIR) / ".." / "package";
    const std::filesystem::path panel = machine_.DriveC() / "Panel";
    std::filesystem::create_directories(panel);
    std::filesystem::copy(package / "AudioConfig.cfg", panel);
    std::filesystem::copy(package / "Language", panel / "Language", std::filesystem::copy_options::recursive);
    ReadPackageConfig(L"AudioConfig.cfg", L"C:\\Panel\\kvpanel.exe", config_);
  }

  // Reads the menu anew on each call, so it shows the menu as the last BuildLanguageMenu left it.
  std::vector<std::wstring> Captions() {
    std::vector<std::wstring> captions;
    for (int i = 0; i < MenuItem(L"LanguageMenu").Count(); ++i)
      captions.push_back(MenuItem(L"LanguageMenu").Items(i)->Caption());
    return captions;
  }

  PackageConfig config_;
  NoWindow window_;
};

TEST_F(LanguagePackageTest, MenuListsTheShippedLanguagesWithTheirOwnNames) {
  const std::vector<std::wstring> names = {L"English", L"French", L"German", L"Russian"};
  const std::vector<std::wstring> captions = {L"English", L"Fran\u00E7ais", L"Deutsch",
                                              L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439"};
  // The empty resolution stands for the top language folder itself, the one case where screen-size
  // folders lie among the languages and have to be left out of the count of four.
  for (const wchar_t* resolution : {L"1366x768\\", L"1920x1080\\", L"960x540\\", L""}) {
    SCOPED_TRACE(base::WideToUtf8(resolution));
    panel::Languages languages(*form_, config_, window_, resolution, L"German", 6);
    EXPECT_EQ(languages.BuildLanguageMenu(), 4);
    EXPECT_EQ(languages.FolderNames(), names) << "the screen-size folders are no languages";
    EXPECT_EQ(Captions(), captions);
    // Index 2 is German, the current language given to the constructor; items follow the order of
    // the folder names.
    EXPECT_TRUE(MenuItem(L"LanguageMenu").Items(2)->Checked());
  }
}

TEST_F(LanguagePackageTest, ChoosingRussianShowsItsTextsAndSavesIt) {
  panel::Languages languages(*form_, config_, window_, L"1366x768\\", L"English", 6);
  languages.BuildLanguageMenu();
  languages.LoadLanguage(L"English");
  languages.ApplyLanguageTexts(window_.state);
  EXPECT_EQ(Label(L"Menu1Label").Caption(), L"Save");

  // Item 3 is Russian. One click has to load the file, put its texts and fonts on the form and
  // save the choice.
  MenuItem(L"LanguageMenu").Items(3)->Click();
  const ui::TLabel& save = Label(L"Menu1Label");
  EXPECT_EQ(save.Caption(), L"\u0421\u043E\u0445\u0440\u0430\u043D\u0438\u0442\u044C");
  EXPECT_EQ(save.Font()->Name(), L"Segoe UI") << "from [GlobalFont]";
  EXPECT_EQ(save.Font()->Size(), 9);
  EXPECT_EQ(save.Font()->Color(), 15130328u) << "the global up colour";
  EXPECT_EQ(save.Left(), 438);
  EXPECT_EQ(save.Top(), 17);
  EXPECT_EQ(Label(L"DeviceActiveLabel").Caption(),
            L"\u0413\u0430\u0440\u043D\u0438\u0442\u0443\u0440\u0430 \u043D\u0435 "
            L"\u043D\u0430\u0439\u0434\u0435\u043D\u0430");
  EXPECT_EQ(MenuItem(L"LanguageMenu").Caption(), L"\u042F\u0437\u044B\u043A");
  // Exactly one name is expected: loading and applying English directly above saved nothing, only
  // the click did.
  EXPECT_EQ(window_.saved, std::vector<std::wstring>{L"Russian"});
}

}  // namespace
}  // namespace panel_test
