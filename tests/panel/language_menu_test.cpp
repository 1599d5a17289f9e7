// The Language menu from the language folders of a program folder, and
// switching languages from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/look/languages.h"
#include "tests/panel/language_fixture.h"
#include "ui/dialogs.h"

namespace panel_test {
namespace {

using panel::Languages;

// The main window's side of a language switch.
class FakeWindow : public panel::LanguageWindow {
 public:
  const panel::DisplayState& Display() const override { return state; }
  // Records the page and then passes it on, so that a language click reaches the labels'
  // visibility as it would in the main window. The true says that the LED settings are a page.
  void ShowPage(int page) override {
    shownPages.push_back(page);
    if (languages) languages->ShowLabelsOnPage(state, page, true);
  }
  void SaveUserChoices(const std::wstring& languageName) override { saved.push_back(languageName); }

  panel::DisplayState state;
  // Not owned. Make() sets it, and until then ShowPage only records.
  Languages* languages = nullptr;
  std::vector<int> shownPages;
  std::vector<std::wstring> saved;
};

// C:\Panel\ with a package configuration and its language folders.
class LanguageMenuTest : public LanguageFormTest {
 protected:
  // Takes the machine as a parameter so that a derived fixture can run the same folders at another
  // density.
  explicit LanguageMenuTest(const platform::MachineSpec& machineKind = *platform::OsPreset("win10-x64"))
      : LanguageFormTest(machineKind) {
    config_.SourceFolderFullPath = L"C:\\Panel\\";
    config_.LanguageFolderName = L"Language";
    PutConfig("");
    // The last field is the page, so this label belongs to page 3 only. German has no entry for
    // it, which the click test relies on.
    PutLanguage("1366x768/English", "[Main]\nLabelMenu1=Save\n[Mic]\nLabelMicMute=Mute,,,,,,,,,3\n");
    PutLanguage("1366x768/German", "[Main]\nLabelMenu1=Speichern\nLabelLanguage=Sprache\n");
    PutLanguage("1366x768/Klingon", "[Main]\nLabelMenu1=nop\n");
    PutFile("Panel/Language/1366x768/Notes/readme.txt", "not a language\n");
    PutLanguage("French", "[Main]\nLabelMenu1=Enregistrer\n");
    PutLanguage("English", "[Main]\nLabelMenu1=Save\n");
  }

  // The package configuration with the language map and `more` lines.
  void PutConfig(const std::string& more) {
    // Each call writes the whole file again. The added lines follow the language map directly: a
    // bare "Klingon=Deutsch" extends the map, while a section header ends it. The literal is split
    // after \xE7 because the "a" that follows would otherwise be read as another hex digit.
    PutFile("Panel/AudioConfig.cfg",
            "[Language]\nLanguageFolderName=Language\n[MultiLanguageFolderMap]\nEnglish=English\n"
            "German=Deutsch\nFrench=Fran\xE7"
            "ais\n" +
                more);
  }
  void PutLanguage(const std::string& folder, const std::string& text) {
    PutFile("Panel/Language/" + folder + "/Language.ini", text);
  }
  // Replaces the Languages object of an earlier call, so a reference from that call must not be
  // used afterwards. The resolution folder is given with its trailing backslash, or empty for
  // languages directly under the language folder.
  Languages& Make(const std::wstring& resolutionFolder, const std::wstring& languageName, int osClass = 6) {
    languages_ =
        std::make_unique<Languages>(*form_, config_, window_, resolutionFolder, languageName, osClass);
    // The window still points to the object just replaced, so the pointer has to move along with
    // it.
    window_.languages = languages_.get();
    return *languages_;
  }
  std::vector<std::wstring> Captions() {
    std::vector<std::wstring> captions;
    for (int i = 0; i < MenuItem(L"LanguageMenu").Count(); ++i)
      captions.push_back(MenuItem(L"LanguageMenu").Items(i)->Caption());
    return captions;
  }
  // Position of the checked item, or -1 when there is none. A second checked item fails the test
  // here, so callers need not look for it.
  int Checked() {
    int checked = -1;
    for (int i = 0; i < MenuItem(L"LanguageMenu").Count(); ++i) {
      if (!MenuItem(L"LanguageMenu").Items(i)->Checked()) continue;
      EXPECT_EQ(checked, -1) << "more than one item checked";
      checked = i;
    }
    return checked;
  }
  ui::TMenuItem& Item(int index) { return *MenuItem(L"LanguageMenu").Items(index); }

  PackageConfig config_;
  FakeWindow window_;
  // Declared last and so destroyed first, while the configuration and the window given to its
  // constructor still exist.
  std::unique_ptr<Languages> languages_;
};

// Notes holds no Language.ini and is left out. Klingon is missing from the map but still counts as
// a language, with an empty caption.
TEST_F(LanguageMenuTest, ListsLanguageFoldersInOrderWithTheirMappedCaptions) {
  EXPECT_EQ(Make(L"1366x768\\", L"German").BuildLanguageMenu(), 3);
  EXPECT_EQ(languages_->FolderNames(), (std::vector<std::wstring>{L"English", L"German", L"Klingon"}));
  EXPECT_EQ(Captions(), (std::vector<std::wstring>{L"English", L"Deutsch", L""})) << "Klingon has no caption";

  // Without a resolution folder the screen-size folders are not languages.
  EXPECT_EQ(Make(L"", L"").BuildLanguageMenu(), 2);
  EXPECT_EQ(languages_->FolderNames(), (std::vector<std::wstring>{L"English", L"French"}));
  EXPECT_EQ(Captions(), (std::vector<std::wstring>{L"English", L"Fran\u00E7ais"}));

  config_.LanguageFolderName = L"Missing";
  // Two builds have already filled this menu, so finding no language folder must also empty it.
  EXPECT_EQ(Make(L"1366x768\\", L"German").BuildLanguageMenu(), 0);
  EXPECT_TRUE(Captions().empty());
}

// The language is matched by folder name and exact case: Klingon is found although its caption is
// empty, while "german" matches nothing and falls back to item 0.
TEST_F(LanguageMenuTest, ChecksTheLanguageInUseOrTheFirst) {
  const struct {
    const wchar_t* language;
    int checked;
  } cases[] = {{L"German", 1}, {L"Klingon", 2}, {L"", 0}, {L"Swahili", 0}, {L"german", 0}};
  for (const auto& c : cases) {
    Make(L"1366x768\\", c.language).BuildLanguageMenu();
    EXPECT_EQ(Checked(), c.checked) << base::WideToUtf8(c.language);
  }
}

TEST_F(LanguageMenuTest, AClickSwitchesAppliesShowsThePageAndSavesTheChoice) {
  Languages& languages = Make(L"1366x768\\", L"English");
  languages.BuildLanguageMenu();
  languages.LoadLanguage(L"English");
  languages.ApplyLanguageTexts(window_.state);
  ASSERT_EQ(Label(L"Menu1Label").Caption(), L"Save");
  // The label belongs to page 3 and the state is still on page 1, yet it shows: applying the texts
  // does not apply the page rule, only ShowPage does.
  ASSERT_TRUE(Label(L"MicMuteLabel").Visible());
  window_.state.page = 3;

  Item(1).Click();
  EXPECT_EQ(languages.LanguageName(), L"German");
  EXPECT_EQ(Checked(), 1);
  EXPECT_EQ(Label(L"Menu1Label").Caption(), L"Speichern");
  EXPECT_EQ(MenuItem(L"LanguageMenu").Caption(), L"Sprache");
  EXPECT_FALSE(Label(L"MicMuteLabel").Visible()) << "German has no text for it";
  // Exactly one call, with the page the window was already on, so a switch does not move the user
  // to another page.
  EXPECT_EQ(window_.shownPages, std::vector<int>{3});
  EXPECT_EQ(window_.saved, std::vector<std::wstring>{L"German"});

  // Back to English: the mute label of page 3 shows on page 3 only.
  Item(0).Click();
  EXPECT_EQ(Label(L"Menu1Label").Caption(), L"Save");
  EXPECT_TRUE(Label(L"MicMuteLabel").Visible());
  window_.ShowPage(1);
  EXPECT_FALSE(Label(L"MicMuteLabel").Visible());
  EXPECT_EQ(window_.saved, (std::vector<std::wstring>{L"German", L"English"}));
}

// The click finds its language by caption. German and Klingon both read "Deutsch" here, so
// clicking Klingon at position 2 loads German, the first match, while the check mark stays on the
// clicked item.
TEST_F(LanguageMenuTest, LanguagesWithEqualCaptionsAllChooseTheFirst) {
  PutConfig("Klingon=Deutsch\n");
  Languages& languages = Make(L"1366x768\\", L"English");
  languages.BuildLanguageMenu();
  Item(2).Click();
  EXPECT_EQ(languages.LanguageName(), L"German");
  EXPECT_EQ(Label(L"Menu1Label").Caption(), L"Speichern");
  EXPECT_EQ(Checked(), 2) << "the clicked item";
}

TEST_F(LanguageMenuTest, ALanguageWithABadNumberIsReportedAndTheOldOneStays) {
  // The second field must be a number, so "red" makes the whole file fail to load.
  PutLanguage("1366x768/Klingon", "[Main]\nLabelMenu1=nop,red\n");
  Languages& languages = Make(L"1366x768\\", L"English");
  languages.BuildLanguageMenu();
  languages.LoadLanguage(L"English");
  languages.ApplyLanguageTexts(window_.state);
  app_.DefaultDialogs().Queue({});

  Item(2).Click();
  const auto shown = app_.DefaultDialogs().Shown();
  // One message in all: building the menu raised none, so the bad number comes to light only at
  // the click.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"'red' is not a valid integer value.");
  EXPECT_EQ(languages.LanguageName(), L"English");
  // Name, texts, labels, check mark and saved choice must all stay as they were; a failed load may
  // not leave half a switch behind.
  EXPECT_EQ(languages.Texts().Text(L"LabelMenu1").text, L"Save");
  EXPECT_EQ(Label(L"Menu1Label").Caption(), L"Save");
  EXPECT_EQ(Checked(), 0);
  EXPECT_TRUE(window_.saved.empty());
}

TEST_F(LanguageMenuTest, LanguageFilesAreFoundByNameOrDirectlyAndMayBeMissing) {
  PutLanguage("960x540", "[Main]\nLabelMenu1=Without a language\n");
  const struct {
    const wchar_t* resolution;
    const wchar_t* language;
    const wchar_t* text;  // of LabelMenu1; empty: no file
  } cases[] = {
      {L"1366x768\\", L"German", L"Speichern"},
      {L"960x540\\", L"", L"Without a language"},
      {L"", L"French", L"Enregistrer"},
      {L"1366x768\\", L"French", L""},
  };
  // The order matters: the last case finds no file, because French exists only directly under the
  // language folder, and the checks after the loop look at what it leaves behind.
  for (const auto& c : cases) {
    Languages& languages = Make(c.resolution, c.language);
    languages.LoadLanguage(c.language);
    languages.ApplyLanguageTexts(window_.state);
    EXPECT_EQ(languages.Texts().Text(L"LabelMenu1").text, c.text) << base::WideToUtf8(c.language);
  }
  // No file: every label hidden, the menus keep their own captions.
  EXPECT_FALSE(Label(L"Menu1Label").Visible());
  EXPECT_FALSE(Label(L"DeviceActiveLabel").Visible());
  EXPECT_EQ(MenuItem(L"LanguageMenu").Caption(), L"Language");
  EXPECT_EQ(MenuItem(L"CloseMenu").Caption(), L"Close");
}

TEST_F(LanguageMenuTest, OldVersionOfThePackageMovesPagedTexts) {
  PutConfig("[Version]\nOldVersion=1\n");
  PutLanguage("1366x768/English", "[Main]\nLabelMenu1=Save,,,,9,10,20\n[EQ]\nLabelEQS1=S1,,,,9,10,20\n");
  Languages& languages = Make(L"1366x768\\", L"English");
  languages.LoadLanguage(L"English");
  languages.ApplyLanguageTexts(window_.state);
  // Both texts give left 10 and top 20. With the old version set, the one from [EQ] moves by 392
  // and 104, to 402 and 124, while the one from [Main] stays where it is.
  EXPECT_EQ(Label(L"EQS1Label").Left(), 402);
  EXPECT_EQ(Label(L"EQS1Label").Top(), 124);
  EXPECT_EQ(Label(L"Menu1Label").Left(), 10);
  EXPECT_EQ(Label(L"Menu1Label").Top(), 20);
}

class LanguageDensityTest : public LanguageMenuTest {
 protected:
  // Static because it supplies an argument for the base constructor, which runs before this object
  // exists.
  static platform::MachineSpec XpAt120() {
    platform::MachineSpec xp = *platform::OsPreset("winxp-x86");
    xp.dpi = 120;
    return xp;
  }
  LanguageDensityTest() : LanguageMenuTest(XpAt120()) {}
};

TEST_F(LanguageDensityTest, FontSizesFollowTheMachinesDensityAndTheWindowsClass) {
  PutLanguage("1366x768/English", "[GlobalFont]\nFontSize=10\n[Main]\nLabelMenu1=Save\n");
  const struct {
    int osClass;
    double factor;
    int size;
  } cases[] = {{4, 0.72, 7}, {6, 0.8, 8}};
  for (const auto& c : cases) {
    // The density comes from the machine, the Windows class from this argument, so class 6 gives
    // 0.8 even on the XP preset. Size 10 becomes 7.2, rounded to 7, for class 4 and 8 for class 6.
    Languages& languages = Make(L"1366x768\\", L"English", c.osClass);
    EXPECT_DOUBLE_EQ(languages.Factor(), c.factor);
    languages.LoadLanguage(L"English");
    languages.ApplyLanguageTexts(window_.state);
    EXPECT_EQ(Label(L"Menu1Label").Font()->Size(), c.size);
  }
}

}  // namespace
}  // namespace panel_test
