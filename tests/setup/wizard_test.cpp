// The setup wizard in-process on a machine whose setup folder is the built
// package: its preparations when shown, the language pages, and a whole
// installation through Next and Finish.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/clock.h"
#include "base/text.h"
#include "common/service_control.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/session.h"
#include "platform/sync.h"
#include "setup/background_form.h"
#include "setup/main_form.h"
#include "tests/setup/setup_fixture.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/std_controls.h"

namespace setup_test {
namespace {

std::string FormText(const char* name) {
  std::ifstream in(fs::path(KV_SOURCE_DIR) / "forms/setup" / name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class WizardTest : public testing::Test {
 protected:
  WizardTest() : machine_(FastSpec("win10-x64")) {
    platform::SetProcessBitsForTesting(32);
    fs::copy(fs::path(KV_BIN_DIR) / "../package", machine_.DriveC() / "Setup", fs::copy_options::recursive);
    platform::SetProcessImagePath(L"C:\\Setup\\kvinstall.exe");
    app_.Initialize();
    background_ = app_.CreateForm<TBackgroundForm>(FormText("TBackgroundForm.json"));
    wizard_ = app_.CreateForm<TMainForm>(FormText("TMainForm.json"), background_);
    background_->SetWizard(wizard_);
  }
  ~WizardTest() override {
    ControlTheService(L"Tunehost", 1, ServiceCaller::SetupProgram);
    platform::SetProcessBitsForTesting(0);
  }

  template <class Control>
  Control* Find(const wchar_t* name) {
    return static_cast<Control*>(wizard_->FindComponent(name));
  }
  std::wstring Page() { return Find<ui::TNotebook>(L"Notebook")->ActivePage(); }

  test::TestMachine machine_;
  base::RealClock clock_;
  ui::TApplication app_{clock_};
  TBackgroundForm* background_ = nullptr;
  TMainForm* wizard_ = nullptr;
};

TEST_F(WizardTest, ShowingPreparesTheMachineAndOffersTheLanguages) {
  background_->Show();
  EXPECT_EQ(Page(), L"Language");
  EXPECT_TRUE(wizard_->Visible());
  // The device-ID groups and the per-user copy of the configuration.
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KVN USB DeviceId Group", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_TRUE(fs::exists(machine_.DriveC() / "Users/User/AppData/Roaming" /
                         base::WideToUtf8(wizard_->Inputs().config.InstallFolderName) / "AudioConfig.cfg"));
  const auto& names = Find<ui::TComboBox>(L"ComboBox")->Items();
  EXPECT_GE(names.size(), 4u);
  EXPECT_NE(std::find(names.begin(), names.end(), L"Deutsch"), names.end());
  EXPECT_NE(wizard_->Caption().find(L" (V"), std::wstring::npos) << base::WideToUtf8(wizard_->Caption());

  // Choosing a language switches the texts at once and is remembered.
  const auto& folders = Find<ui::TComboBox>(L"OriginalComboBox")->Items();
  const auto german = std::find(folders.begin(), folders.end(), L"German");
  ASSERT_NE(german, folders.end());
  const std::wstring englishNext = Find<ui::TBitBtn>(L"NextBitBtn")->Caption();
  Find<ui::TComboBox>(L"ComboBox")->SetItemIndex(static_cast<int>(german - folders.begin()));
  wizard_->ComboBoxChange(nullptr);
  EXPECT_NE(Find<ui::TBitBtn>(L"NextBitBtn")->Caption(), englishNext);
  EXPECT_EQ(wizard_->CurrentLanguage(), L"German");
  WCHAR stored[64] = L"";
  GetPrivateProfileStringW(L"Language", L"DefaultLanguage", L"", stored, 64,
                           wizard_->Inputs().perUserConfigPath.c_str());
  EXPECT_STREQ(stored, L"German");
}

TEST_F(WizardTest, NextInstallsAndFinishStartsTheControlApplication) {
  background_->Show();
  // The first Next only shows the antivirus tip.
  app_.DefaultDialogs().Queue(ui::DialogAnswer{});
  wizard_->NextBitBtnClick(nullptr);
  EXPECT_EQ(Page(), L"Language");
  ASSERT_EQ(app_.DefaultDialogs().Shown().size(), 1u);
  wizard_->NextBitBtnClick(nullptr);
  EXPECT_EQ(Page(), L"InstallPage");
  EXPECT_FALSE(Find<ui::TBitBtn>(L"CancelBitBtn")->Enabled()) << "no cancelling half-way";
  for (int i = 0; i < 2000 && Page() != L"FinishPage"; ++i) app_.HandleMessage(10);
  ASSERT_EQ(Page(), L"FinishPage");
  EXPECT_EQ(Find<ui::TProgressBar>(L"ProgressBar")->Position(), 100);
  EXPECT_TRUE(Find<ui::TBitBtn>(L"FinishBitBtn")->Enabled());
  EXPECT_FALSE(Find<ui::TBitBtn>(L"NextBitBtn")->Visible());
  EXPECT_EQ(app_.DefaultDialogs().Shown().size(), 1u) << "no failure message";

  // The restart is suggested; a user who declines it gets the installed
  // control application, which asks the service for the panel.
  EXPECT_TRUE(Find<ui::TRadioButton>(L"RebootRadioButton")->Checked());
  Find<ui::TRadioButton>(L"NoRebootRadioButton")->SetChecked(true);
  EXPECT_FALSE(Find<ui::TRadioButton>(L"RebootRadioButton")->Checked());
  wizard_->FinishBitBtnClick(nullptr);
  for (int i = 0; i < 500 && !app_.Terminated(); ++i) app_.HandleMessage(10);
  EXPECT_TRUE(app_.Terminated()) << "closing the wizard ends the program";
  HWND panel = nullptr;
  for (int i = 0; i < 500 && !panel; ++i) {
    panel = FindWindowW(L"TApplication", L"kvpanel");
    if (!panel) Sleep(10);
  }
  EXPECT_NE(panel, nullptr) << "the service started the panel";
  // Closed as the setup program closes it, so that it does not outlive the test.
  for (int i = 0; i < 500 && FindWindowW(L"TApplication", L"kvpanel"); ++i) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(L"WM_KVN72xxAPP_EXIT"), 0, 0, SMTO_NORMAL,
                        1000, &ignored);
    Sleep(10);
  }
  EXPECT_EQ(FindWindowW(L"TApplication", L"kvpanel"), nullptr);
}

}  // namespace
}  // namespace setup_test
