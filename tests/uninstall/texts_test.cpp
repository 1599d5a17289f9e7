// What the uninstall window shows before anything is removed: the texts of
// the current language from the language file of the screen's resolution
// folder (chosen with "at least as many pixels"), or from the plain language
// folder when that file is missing; and the desktop-shortcut switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/clock.h"
#include "common/device_id_mgr.h"
#include "platform/daemon/client.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"
#include "ui/application.h"
#include "ui/graphic_controls.h"
#include "ui/std_controls.h"
#include "uninstall/main_form.h"

namespace uninstall_test {
namespace {

namespace fs = std::filesystem;

// Builds a test machine with a given screen size, puts the configuration, the device-ID groups and
// the language files on it, then creates the real form from its JSON description and reads back
// its controls. The fixture's constructor prepares what every test needs; a test adds its own
// files or settings after that and before Show(), which creates the form. ScreenTest varies the
// screen to see which language file is taken, while WindowTextsTest keeps one small screen and
// looks at how the texts and settings are applied. This path is relative to the machine's drive C.
constexpr const char* kInstall = "Program Files (x86)/KVN 72xx Audio";

// The description comes from the source tree. A file that cannot be opened yields an empty string
// here, not an error.
std::string FormText() {
  std::ifstream in(fs::path(KV_SOURCE_DIR) / "forms/uninstall/TMainForm.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

platform::MachineSpec Screen(int width, int height) {
  auto spec = *platform::OsPreset("win10-x64");
  spec.timeScale = test::kFastTimeScale;
  spec.screenWidth = width;
  spec.screenHeight = height;
  return spec;
}

// An installed configuration, the device-ID groups, and English texts in the
// plain language folder; `Label1` of a resolution folder names that folder.
class TextsTest : public testing::Test {
 protected:
  TextsTest(int width, int height) : machine_(Screen(width, height)) {
    // Comes before the registry writes below: on 64-bit Windows a 32-bit process has its own view
    // of SOFTWARE, and the groups must be written to the view the form reads.
    platform::SetProcessBitsForTesting(32);
    const fs::path install = machine_.DriveC() / kInstall;
    fs::create_directories(install);
    fs::copy_file(fs::path(KV_BIN_DIR) / "../package/AudioConfig.cfg", install / "AudioConfig.cfg");
    fs::copy_file(fs::path(KV_BIN_DIR) / "kvremove", install / "kvremove.exe");
    const std::wstring config = L"C:\\Program Files (x86)\\KVN 72xx Audio\\AudioConfig.cfg";
    CDeviceIdMgr usb, hid;
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions return from the function and
    // cannot be used in a constructor.
    EXPECT_EQ(usb.ReadFromConfig(config, kUsbDeviceIdSection), 0);
    EXPECT_EQ(usb.WriteToRegistry(kUsbDeviceIdGroup), 0);
    EXPECT_EQ(hid.ReadFromConfig(config, kHidDeviceIdSection), 0);
    EXPECT_EQ(hid.WriteToRegistry(kHidDeviceIdGroup), 0);
    // Label1 carries the caption, the colour 255, a further field, the font name and size 12, then
    // left 10, top 20, width 300 and height 30.
    test::PutHostFile(install / "Language/English/Language.ini",
                      "[Uninstall]\r\nLabelUninstallBtn=Remove\r\nLabelCancelBtn=Keep\r\n"
                      "Label1=plain,255,0,Arial,12,10,20,300,30\r\nLabel2=(null)\r\nLabelTitle=Removal\r\n"
                      "LabelWarning1=Restart\r\n");
    perUserConfig_ = machine_.DriveC() / "Users/User/AppData/Roaming/KVN 72xx Audio/AudioConfig.cfg";
    // There is no [Install] section, so the desktop switch is missing until a test writes it.
    test::PutHostFile(perUserConfig_, "[Language]\r\nDefaultLanguage=English\r\n");
    platform::SetProcessImagePath(L"C:\\Program Files (x86)\\KVN 72xx Audio\\kvremove.exe");
  }
  // The image path and the bit width belong to the process and would carry over into the next
  // test. This body runs before the members are destroyed, so the client disconnects while
  // machine_ still exists.
  ~TextsTest() override {
    platform::SetProcessImagePath(L"");
    platform::SetProcessBitsForTesting(0);
    platform::daemon::Disconnect();
  }

  // Has to be called before Show(). Label1 gets a caption only, without the font and position
  // fields of the plain file.
  void PutResolutionTexts(const char* folder) {
    test::PutHostFile(machine_.DriveC() / kInstall / "Language" / folder / "English/Language.ini",
                      std::string("[Uninstall]\r\nLabel1=") + folder + "\r\nLabelTitle=Removal\r\n");
  }

  TMainForm* Show() {
    app_.Initialize();
    auto* form = app_.CreateForm<TMainForm>(FormText());
    form->Show();
    return form;
  }

  test::TestMachine machine_;
  fs::path perUserConfig_;
  base::RealClock clock_;
  // Declared last: it keeps using clock_, which must be constructed before it, and it is destroyed
  // first, while the machine is still there.
  ui::TApplication app_{clock_};
};

struct ScreenCase {
  int width;
  int height;
  bool resolutionFiles;  // the resolution folders hold the language's file
  // Expected with its trailing backslash; L"" when the plain language folder is used.
  const wchar_t* folder;
  const wchar_t* label1;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
  *out << c.width << "x" << c.height << (c.resolutionFiles ? "" : " without resolution files");
}

class ScreenTest : public TextsTest, public testing::WithParamInterface<ScreenCase> {
 protected:
  // GetParam() is static and the parameter is set before the test object is built, so it can be
  // used here although the WithParamInterface base is constructed after TextsTest.
  ScreenTest() : TextsTest(GetParam().width, GetParam().height) {}
};

TEST_P(ScreenTest, TakesTheTextsOfTheLargestFolderTheScreenReaches) {
  const ScreenCase& c = GetParam();
  if (c.resolutionFiles) {
    // All three folders are filled whatever the screen, so only its size decides between them.
    for (const char* folder : {"1920x1080", "1366x768", "960x540"}) PutResolutionTexts(folder);
  }
  TMainForm* form = Show();
  EXPECT_EQ(form->ResolutionFolder(), c.folder);
  EXPECT_EQ(static_cast<ui::TLabel*>(form->FindComponent(L"Label1"))->Caption(), c.label1);
  // The program ends by itself when a device-ID group is missing, so this also shows that the
  // constructor's registry setup was found.
  EXPECT_FALSE(app_.Terminated());
}

// 1365x768 is one column short of 1366x768 and drops to 960x540. 800x600 has 480,000 pixels
// against the 518,400 of 960x540, so it reaches no folder. The last case has a large enough screen
// but no files, and the folder is then empty too.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenTest,
                         testing::Values(ScreenCase{1920, 1080, true, L"1920x1080\\", L"1920x1080"},
                                         ScreenCase{1366, 768, true, L"1366x768\\", L"1366x768"},
                                         ScreenCase{1365, 768, true, L"960x540\\", L"960x540"},
                                         ScreenCase{960, 540, true, L"960x540\\", L"960x540"},
                                         ScreenCase{800, 600, true, L"", L"plain"},
                                         ScreenCase{1920, 1080, false, L"", L"plain"}));

class WindowTextsTest : public TextsTest {
 protected:
  // Too small for any resolution folder, so the plain language file written by the base
  // constructor applies.
  WindowTextsTest() : TextsTest(800, 600) {}
};

TEST_F(WindowTextsTest, AppliesTheUninstallSectionToTheControlsAndTheTitle) {
  TMainForm* form = Show();
  // The title is LabelTitle followed by the program's version in brackets.
  EXPECT_EQ(form->Caption(), L"Removal (V1.0.0.0)");
  EXPECT_EQ(static_cast<ui::TBitBtn*>(form->FindComponent(L"UninstallBitBtn"))->Caption(), L"Remove");
  EXPECT_EQ(static_cast<ui::TBitBtn*>(form->FindComponent(L"CancelBitBtn"))->Caption(), L"Keep");
  auto* label1 = static_cast<ui::TLabel*>(form->FindComponent(L"Label1"));
  EXPECT_TRUE(label1->Visible());
  EXPECT_EQ(label1->Font()->Name(), L"Arial");
  EXPECT_EQ(label1->Font()->Size(), 12);
  EXPECT_EQ(label1->Font()->Color(), static_cast<ui::TColor>(255));
  EXPECT_EQ((std::vector<int>{label1->Left(), label1->Top(), label1->Width(), label1->Height()}),
            (std::vector<int>{10, 20, 300, 30}));
  EXPECT_FALSE(static_cast<ui::TLabel*>(form->FindComponent(L"Label2"))->Visible())
      << "\"(null)\" hides the label";
  EXPECT_EQ(form->Inputs().desktopShortcutSwitch, 0) << "missing: 0";
}

TEST_F(WindowTextsTest, ReadsTheDesktopShortcutSwitchOfThePerUserConfiguration) {
  const std::wstring config = L"C:\\Users\\User\\AppData\\Roaming\\KVN 72xx Audio\\AudioConfig.cfg";
  // Adds the section to the file the constructor wrote, so DefaultLanguage stays; it must happen
  // before Show() creates the form.
  WritePrivateProfileStringW(L"Install", L"DesktopShortcutEnable", L"1", config.c_str());
  EXPECT_EQ(Show()->Inputs().desktopShortcutSwitch, 1);
}

TEST_F(WindowTextsTest, CancelClosesTheWindowAndEndsTheProgram) {
  TMainForm* form = Show();
  // Click() runs the button's handler directly, so the result can be checked without a message
  // loop.
  static_cast<ui::TBitBtn*>(form->FindComponent(L"CancelBitBtn"))->Click();
  EXPECT_TRUE(app_.Terminated());
  EXPECT_FALSE(form->Removing());
}

}  // namespace
}  // namespace uninstall_test
