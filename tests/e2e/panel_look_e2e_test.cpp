// The installed control panel's looks on real machines: the skin and
// language folders chosen for the screen, the Skin, Language and Plugin
// menus, the window's shape and picture on the screen, the texts' rules
// (hidden "(null)" texts, font sizes scaled per Windows version, a broken
// language file), the old-version layout, and the "&" in the names of skins
// and plug-ins a user added. Each suite installs the package once.
#include <cstdint>
#include <fstream>

#include "tests/e2e/installed_panel.h"
#include "tests/support/xvfb.h"

namespace e2e {
namespace {

constexpr test::Rgb kDesktop{58, 110, 165};

// The installed panel on a 1920x1080 screen, its window shown, in English
// with the package's skin Graphite at the start of every test.
class PanelLookTest : public SharedPanelTest<PanelLookTest> {
 public:
  static void Prepare(InstalledPanel& panel) { panel.Restart(); }

 protected:
  void SetUp() override {
    SharedPanelTest::SetUp();
    if (HasFatalFailure()) return;
    p().ChooseMenu("English");
    p().ChooseMenu("Graphite");
  }

  // 1920x1080 is not more than 1920x1080: the next folder down.
  static std::string SkinFolder(const std::string& skin) {
    return p().Folder() + "Skin\\1366x768\\" + skin + "\\";
  }
  static std::string LanguageFile(const std::string& language) {
    return p().Folder() + "Language\\1366x768\\" + language + "\\Language.ini";
  }
};

TEST_F(PanelLookTest, TheSkinMenuListsBothSkinsAndSwitchesEveryPictureAndRemembersTheChoice) {
  const std::string menu = p().State("SkinMenu");
  EXPECT_EQ(Field(menu, "items"), "[\"Ember\",\"Graphite\"]");
  EXPECT_EQ(Field(menu, "checkeditems"), "[\"Graphite\"]");
  const char* const pictures[][2] = {
      {"MainFormImage", "MainForm.bmp"}, {"CloseImage", "CloseUp.png"}, {"PageEQImage", "TabEQDown.png"}};
  for (const auto& [control, file] : pictures)
    EXPECT_EQ(Field(p().State(control), "source"), SkinFolder("Graphite") + file) << control;

  p().ChooseMenu("Ember");
  EXPECT_EQ(Field(p().State("SkinMenu"), "checkeditems"), "[\"Ember\"]");
  for (const auto& [control, file] : pictures)
    EXPECT_EQ(Field(p().State(control), "source"), SkinFolder("Ember") + file) << control;
  EXPECT_EQ(p().IniGet(p().UserConfig(), "Skin", "DefaultSkin"), "Ember");
}

// The skin's region file cuts the corners off, and the main picture shows
// whole where no control covers it, down to its last rows.
TEST_F(PanelLookTest, TheWindowTakesTheSkinsShapeAndShowsItsWholePictureOnTheScreen) {
  std::ifstream rgn(p().HostFolder() / "Skin/1366x768/Graphite/MainForm_Frame.rgn", std::ios::binary);
  int32_t header[8] = {};
  ASSERT_TRUE(rgn.read(reinterpret_cast<char*>(header), sizeof header));
  const std::string form = p().State("AudioMainForm");
  EXPECT_EQ(Field(form, "region"), std::to_string(header[4]) + "," + std::to_string(header[5]) + "," +
                                       std::to_string(header[6]) + "," + std::to_string(header[7]));
  EXPECT_EQ(IntField(form, "regionrects"), header[2]);

  const fs::path screen = p().Pc().Machine().Root() / "screen.png";
  const test::ToolResult shot = p().Pc().Kv({"screenshot", "--screen", screen.string()});
  ASSERT_EQ(shot.exitCode, 0) << shot.err;
  const int left = IntField(form, "left"), top = IntField(form, "top");
  const int width = IntField(form, "width"), height = IntField(form, "height");
  EXPECT_EQ(test::PixelOf(screen, left, top), kDesktop) << "the top left corner is cut off";
  EXPECT_EQ(test::PixelOf(screen, left + width - 1, top + height - 1), kDesktop)
      << "and the bottom right one";
  const fs::path picture = p().HostFolder() / "Skin/1366x768/Graphite/MainForm.bmp";
  for (const auto& [x, y] : {std::pair{400, 2}, {300, height - 8}, {500, height - 7}, {700, height - 5}}) {
    EXPECT_EQ(test::PixelOf(screen, left + x, top + y), test::PixelOf(picture, x, y)) << x << "," << y;
  }
}

TEST_F(PanelLookTest, TheLanguageMenuSwitchesTheCaptionsAndTheMenusCaptions) {
  const std::string languages = p().State("LanguageMenu");
  EXPECT_EQ(Field(languages, "items"), "[\"English\",\"Français\",\"Deutsch\",\"Русский\"]")
      << "by folder name, captioned from the configuration";
  EXPECT_EQ(Field(languages, "checkeditems"), "[\"English\"]");
  struct Shown {
    const char* control;
    const char* english;
    const char* german;
  };
  const Shown shown[] = {{"Menu1Label", "Save", "Speichern"},     {"Page3DLabel", "3D Sound", "3D-Sound"},
                         {"LanguageMenu", "Language", "Sprache"}, {"SkinMenu", "Skin", "Design"},
                         {"ModeMenu", "Plugin", "Plug-ins"},      {"CloseMenu", "Close", "Schließen"}};
  for (const Shown& s : shown) EXPECT_EQ(Field(p().State(s.control), "caption"), s.english) << s.control;

  p().ChooseMenu("Deutsch");
  for (const Shown& s : shown) EXPECT_EQ(Field(p().State(s.control), "caption"), s.german) << s.control;
  EXPECT_EQ(Field(p().State("LanguageMenu"), "checkeditems"), "[\"Deutsch\"]");
  EXPECT_EQ(p().IniGet(p().UserConfig(), "Language", "DefaultLanguage"), "German");
}

// The shipped texts place and size the labels of the screen's folder, at
// their own size on Windows 10, and "(null)" hides a label.
TEST_F(PanelLookTest, TheTextsOfTheScreensFolderPlaceTheLabelsAndANullTextHidesOne) {
  const std::vector<std::string> menu1 = Items(p().IniGet(LanguageFile("English"), "Main", "LabelMenu1"));
  ASSERT_GE(menu1.size(), 9u);
  const std::string label = p().State("Menu1Label");
  EXPECT_EQ(Field(label, "fontsize"), menu1[4]);
  EXPECT_EQ(Field(label, "left"), menu1[5]);
  EXPECT_EQ(Field(label, "top"), menu1[6]);
  EXPECT_EQ(Field(label, "width"), menu1[7]);

  ASSERT_EQ(p().IniGet(LanguageFile("English"), "Main", "LabelSync"), "(null)");
  EXPECT_EQ(Field(p().State("SyncLabel"), "visible"), "0");

  // The same text given to a shown label hides it once the language is read again.
  const std::string menu2 = p().IniGet(LanguageFile("English"), "Main", "LabelMenu2");
  std::vector<std::string> nulled = Items(menu2);
  ASSERT_GE(nulled.size(), 9u);
  EXPECT_EQ(Field(p().State("Menu2Label"), "visible"), "1");
  nulled[0] = "(null)";
  p().IniSet(LanguageFile("English"), "Main", "LabelMenu2", JoinItems(nulled));
  p().ChooseMenu("English");
  EXPECT_EQ(Field(p().State("Menu2Label"), "visible"), "0");
  p().IniSet(LanguageFile("English"), "Main", "LabelMenu2", menu2);
  p().ChooseMenu("English");
  EXPECT_EQ(Field(p().State("Menu2Label"), "visible"), "1");
}

// A user's or a broken install's edit of a language file: the panel says
// what is wrong and keeps the language it shows.
TEST_F(PanelLookTest, ALanguageFileWithABadNumberKeepsTheLanguageInUse) {
  std::vector<std::string> menu1 = Items(p().IniGet(LanguageFile("French"), "Main", "LabelMenu1"));
  ASSERT_GE(menu1.size(), 2u);
  menu1[1] = "rouge";
  p().IniSet(LanguageFile("French"), "Main", "LabelMenu1", JoinItems(menu1));

  p().ChooseMenu("Français");
  const std::optional<std::string> box = p().Pc().WaitForDialog(10);
  ASSERT_TRUE(box.has_value()) << "no message about the file";
  EXPECT_NE(box->find("'rouge' is not a valid integer value"), std::string::npos) << *box;
  p().Ui({"answer", "ok"});
  EXPECT_EQ(Field(p().State("Menu1Label"), "caption"), "Save");
  EXPECT_EQ(Field(p().State("SkinMenu"), "caption"), "Skin");
  EXPECT_EQ(Field(p().State("LanguageMenu"), "checkeditems"), "[\"English\"]");
  EXPECT_EQ(p().IniGet(p().UserConfig(), "Language", "DefaultLanguage"), "English");
}

// Starting a plug-in ends the running one, hides the panel until the
// plug-in reports its end, and the tray brings the panel back after that.
TEST_F(PanelLookTest, APluginStartsThroughTheShellAndThePanelWaitsHiddenUntilItEnds) {
  const std::string plugins = p().State("ModeMenu");
  EXPECT_EQ(Field(plugins, "visible"), "1");
  EXPECT_EQ(Field(plugins, "items"), "[\"kveffects\",\"kvsoundfx\"]");

  p().ChooseMenu("kveffects");
  const std::string program = p().Folder() + "Plugin\\kveffects\\kveffects.exe";
  ASSERT_TRUE(p().Pc().WaitForLog("kveffects:  ==> main")) << "the plug-in did not start";
  // The panel's steps, from its first broadcast on (the setup wrote the path before).
  std::vector<std::string> steps;
  for (const std::string& line : p().Pc().Log()) {
    if (steps.empty() && line != "WM_APP_EXIT_RESUME") continue;
    if (line == "WM_APP_EXIT_RESUME" || line == "WM_APP_EXIT_EFFECT" || line == program)
      steps.push_back(line);
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"WM_APP_EXIT_RESUME", "WM_APP_EXIT_EFFECT", "WM_APP_EXIT_EFFECT",
                                             program}));
  EXPECT_EQ(Field(p().State("ModeMenu"), "checkeditems"), "[\"kveffects\"]");
  EXPECT_TRUE(p().Pc().WaitForState("AudioMainForm", "visible=0"));
  p().Ui({"tray", "dblclick"});
  EXPECT_FALSE(p().Pc().WaitForState("AudioMainForm", "visible=1", 1)) << "restored while a plug-in runs";

  // The next plug-in's start ends the first one through the broadcast.
  p().ChooseMenu("kvsoundfx");
  EXPECT_TRUE(p().Pc().WaitForLog("kveffects: WM_AUDIO_EFFECT_EXIT"));
  ASSERT_TRUE(p().Pc().WaitForLog("kvsoundfx:  ==> main"));
  EXPECT_EQ(Field(p().State("ModeMenu"), "checkeditems"), "[\"kvsoundfx\"]");

  // Its user closes it: its broadcast clears the menu, and the tray shows the panel.
  const test::ToolResult close = p().Pc().Kv({"click", "kvsoundfx", "CloseBitBtn"});
  ASSERT_EQ(close.exitCode, 0) << close.err;
  EXPECT_TRUE(p().Pc().WaitForState("ModeMenu", "checkeditems=[]"));
  p().Ui({"tray", "dblclick"});
  EXPECT_TRUE(p().Pc().WaitForState("AudioMainForm", "visible=1"));
}

// The folders a screen's size chooses: strictly more pixels than a folder's
// size takes that folder; below the smallest, the skin and the language
// come from their top folders.
struct ScreenCase {
  int width, height;
  const char* folder;
};

class PanelOnScreenTest : public testing::TestWithParam<ScreenCase> {};

TEST_P(PanelOnScreenTest, TheSkinAndTheLanguageComeFromTheFolderOfTheScreensSize) {
  platform::MachineSpec spec = FastSpec("win10-x64");
  spec.screenWidth = GetParam().width;
  spec.screenHeight = GetParam().height;
  InstalledPanel p(spec);
  ASSERT_FALSE(HasFatalFailure());
  const std::string skins = p.Folder() + "Skin\\" + GetParam().folder;
  EXPECT_EQ(Field(p.State("MainFormImage"), "source"), skins + "Graphite\\MainForm.bmp");
  const std::string languageFile = p.Folder() + "Language\\" + GetParam().folder + "English\\Language.ini";
  const std::vector<std::string> menu1 = Items(p.IniGet(languageFile, "Main", "LabelMenu1"));
  ASSERT_GE(menu1.size(), 9u);
  EXPECT_EQ(Field(p.State("Menu1Label"), "left"), menu1[5]);
  EXPECT_EQ(Field(p.State("Menu1Label"), "width"), menu1[7]);

  // Only skins: below every size the skin root's screen-size folders are not offered.
  EXPECT_EQ(Field(p.State("SkinMenu"), "items"), "[\"Ember\",\"Graphite\"]");
  p.ChooseMenu("Ember");
  EXPECT_EQ(Field(p.State("MainFormImage"), "source"), skins + "Ember\\MainForm.bmp");
}

INSTANTIATE_TEST_SUITE_P(Screens, PanelOnScreenTest,
                         testing::Values(ScreenCase{1920, 1200, "1920x1080\\"},
                                         ScreenCase{1366, 768, "960x540\\"}, ScreenCase{800, 600, ""}),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Windows XP scales a font size by 0.9 at 96 pixels per inch, and a half is
// rounded to the even size: 5 gives 4, 15 gives 14, the shipped 9 gives 8.
TEST(PanelOnWindowsXpTest, FontSizesScaleAndRoundHalvesToEven) {
  InstalledPanel p(FastSpec("winxp-x86"));
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  const std::string file = p.Folder() + "Language\\1366x768\\English\\Language.ini";
  for (const auto& [key, size] : {std::pair{"LabelPageEQ", "5"}, {"LabelPage3D", "15"}}) {
    std::vector<std::string> items = Items(p.IniGet(file, "Main", key));
    ASSERT_GE(items.size(), 5u) << key;
    items[4] = size;
    p.IniSet(file, "Main", key, JoinItems(items));
  }
  p.Restart();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  EXPECT_EQ(Field(p.State("PageEQLabel"), "fontsize"), "4");
  EXPECT_EQ(Field(p.State("Page3DLabel"), "fontsize"), "14");
  EXPECT_EQ(Field(p.State("PageEffectLabel"), "fontsize"), "8");
}

// An old-version configuration moves what belongs to a page by 392, 104;
// what belongs to every page stays.
TEST(PanelOldVersionTest, PagePicturesAndTextsMoveAndTheFrameStays) {
  InstalledPanel p(FastSpec("win10-x64"));
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  p.IniSet(p.Folder() + "AudioConfig.cfg", "Version", "OldVersion", "1");
  p.Restart();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  const std::string skin = p.Folder() + "Skin\\1366x768\\Graphite\\SkinSetting.ini";
  const std::string language = p.Folder() + "Language\\1366x768\\English\\Language.ini";
  struct Moved {
    std::string file, section, key, control;
    int dx, dy;
  };
  const Moved moved[] = {{skin, "EQ", "Back_EQImage", "Back_EQImage", 392, 104},
                         {skin, "Main", "CloseImageUp", "CloseImage", 0, 0},
                         {language, "EQ", "LabelEQEnable", "EQEQENLabel", 392, 104},
                         {language, "Main", "LabelMenu1", "Menu1Label", 0, 0}};
  for (const Moved& m : moved) {
    const std::vector<std::string> items = Items(p.IniGet(m.file, m.section, m.key));
    const size_t left = m.file == skin ? 1 : 5;
    ASSERT_GT(items.size(), left + 1) << m.key;
    const std::string state = p.State(m.control);
    EXPECT_EQ(IntField(state, "left"), std::stoi(items[left]) + m.dx) << m.key;
    EXPECT_EQ(IntField(state, "top"), std::stoi(items[left + 1]) + m.dy) << m.key;
  }
}

// Skins and plug-ins a user added, whose folder names hold "&": a menu
// caption drops a "&" and keeps the character after it when it names the
// folder to use, so "&&" stands for one "&".
class PanelAmpersandTest : public SharedPanelTest<PanelAmpersandTest> {
 public:
  static void Prepare(InstalledPanel& panel) {
    const fs::path skins = panel.HostFolder() / "Skin/1366x768";
    for (const char* name : {"&Ember", "Rock&&Roll"}) {
      fs::create_directories(skins / name);
      fs::copy_file(skins / "Graphite/SkinSetting.ini", skins / name / "SkinSetting.ini");
    }
    fs::copy(skins / "Ember", skins / "Rock&Roll", fs::copy_options::recursive);
    const fs::path plugins = panel.HostFolder() / "Plugin";
    for (const char* name : {"Bass&&Boost", "Muted"}) fs::create_directories(plugins / name);
    fs::create_directories(plugins / "Bass&Boost");
    fs::copy_file(plugins / "kveffects/kveffects.exe", plugins / "Bass&Boost/Bass&Boost.exe");
    panel.IniSet(panel.Folder() + "AudioConfig.cfg", "Application", "Bass&&Boost", "1");
    panel.Restart();
  }
};

TEST_F(PanelAmpersandTest, ASkinCaptionSelectsTheFolderNamedWithoutItsMarks) {
  EXPECT_EQ(Field(p().State("SkinMenu"), "items"),
            "[\"&Ember\",\"Ember\",\"Graphite\",\"Rock&&Roll\",\"Rock&Roll\"]");
  const std::string skins = p().Folder() + "Skin\\1366x768\\";
  // A person reads "&Ember" as "Ember"; it is the first such item.
  p().ChooseMenu("Ember");
  EXPECT_EQ(Field(p().State("SkinMenu"), "checkeditems"), "[\"&Ember\"]");
  EXPECT_EQ(Field(p().State("MainFormImage"), "source"), skins + "Ember\\MainForm.bmp");
  EXPECT_EQ(p().IniGet(p().UserConfig(), "Skin", "DefaultSkin"), "Ember");

  p().ChooseMenu("Rock&Roll");
  EXPECT_EQ(Field(p().State("SkinMenu"), "checkeditems"), "[\"Rock&&Roll\"]");
  EXPECT_EQ(Field(p().State("MainFormImage"), "source"), skins + "Rock&Roll\\MainForm.bmp");
}

TEST_F(PanelAmpersandTest, APluginCaptionStartsTheProgramNamedWithoutItsMarks) {
  EXPECT_EQ(Field(p().State("ModeMenu"), "items"), "[\"Bass&&Boost\",\"kveffects\",\"kvsoundfx\"]")
      << "a plug-in folder the configuration does not enable is no item";
  p().ChooseMenu("Bass&Boost");
  EXPECT_TRUE(p().Pc().WaitForLog(p().Folder() + "Plugin\\Bass&Boost\\Bass&Boost.exe"));
  EXPECT_TRUE(p().Pc().WaitForLog("Bass&Boost:  ==> main")) << "the program in that folder started";
  EXPECT_EQ(Field(p().State("ModeMenu"), "checkeditems"), "[\"Bass&&Boost\"]");
}

}  // namespace
}  // namespace e2e
