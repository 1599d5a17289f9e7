// The uninstall window's construction, its preparations when shown, and its
// buttons.
#include "uninstall/main_form.h"

#include "common/config_reads.h"
#include "common/file_version.h"
#include "common/trace.h"
#include "common/wow64.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "ui/application.h"
#include "ui/form_loader.h"
#include "ui/graphic_controls.h"
#include "ui/std_controls.h"

namespace {

constexpr wchar_t kConfigFile[] = L"AudioConfig.cfg";

}  // namespace

TMainForm::TMainForm(ui::TComponent* owner, const std::string& formText) : TForm(owner) {
  RegisterHandler(L"FormShow", &TMainForm::FormShow);
  RegisterHandler(L"FormClose", &TMainForm::FormClose);
  RegisterHandler(L"UninstallBitBtnClick", &TMainForm::UninstallBitBtnClick);
  RegisterHandler(L"CancelBitBtnClick", &TMainForm::CancelBitBtnClick);
  ui::LoadFormText(*this, formText, "TMainForm.json", {});

  TraceText(L"\n");
  TraceEntry(L"TMainForm::TMainForm");
  const std::wstring program = platform::ProcessImagePath();
  version_ = OwnFileVersionText();
  inputs_.is64Bit = IsRunningOnWow64() == 1;
  // The configuration beside the program is the installed one: the removal
  // paths come from it, not from where the program happens to lie.
  ReadPackageConfig(kConfigFile, program, inputs_.config);
  const std::wstring icon = inputs_.config.SourceFolderFullPath + inputs_.config.UninstallIconFileName;
  if (GetFileAttributesW(icon.c_str()) != INVALID_FILE_ATTRIBUTES) {
    try {
      ui::Application().Icon()->LoadFromFile(icon);
      Icon()->LoadFromFile(icon);
      Find<ui::TImage>(L"IconImage")->Picture()->LoadFromFile(icon);
    } catch (const ui::Exception&) {
      TraceFailure(L"Load Uninstall Icon FAIL!");
    }
  }
  ui::Application().SetTitle(inputs_.config.UninstallAppTitle);
  inputs_.perUserFolder =
      platform::EnvironmentVariable(L"APPDATA") + L"\\" + inputs_.config.InstallFolderName + L"\\";
  inputs_.usbGroup = &usbGroup_;
}

TMainForm::~TMainForm() {
  if (removalThread_.joinable()) removalThread_.join();
}

bool TMainForm::ReadDeviceIdGroups() {
  return usbGroup_.ReadFromRegistry(kUsbDeviceIdGroup) == 0 &&
         hidGroup_.ReadFromRegistry(kHidDeviceIdGroup) == 0;
}

void TMainForm::FormShow(ui::TObject*) {
  TraceEntry(L"TMainForm::FormShow");
  window_ = Handle();
  // Without the groups nothing was installed here: end without a word.
  if (!ReadDeviceIdGroups()) {
    Quit();
    return;
  }
  const std::wstring perUserConfig = inputs_.perUserFolder + kConfigFile;
  resolutionFolder_ = UninstallResolutionFolder(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  currentLanguage_ = ReadConfigText(perUserConfig, L"Language", L"DefaultLanguage", kChoiceValueChars);
  if (GetFileAttributesW(LanguageFile().c_str()) == INVALID_FILE_ATTRIBUTES) resolutionFolder_.clear();
  LoadTexts();
  ApplyTexts();
  inputs_.desktopShortcutSwitch = ReadConfigInt(perUserConfig, L"Install", L"DesktopShortcutEnable", 0);
}

void TMainForm::UninstallBitBtnClick(ui::TObject*) {
  if (removing_) return;
  Find<ui::TBitBtn>(L"UninstallBitBtn")->SetEnabled(false);
  Find<ui::TBitBtn>(L"CancelBitBtn")->SetEnabled(false);
  removing_ = true;  // closing the window is refused from now on
  removalThread_ = std::thread([this] { RemovalThread(); });
}

void TMainForm::CancelBitBtnClick(ui::TObject*) { Close(); }

// A removal is not cancelled half-way; the thread ends the program itself.
void TMainForm::FormClose(ui::TObject*, ui::TCloseAction& action) {
  if (removing_) action = ui::TCloseAction::caNone;
}

void TMainForm::WndProc(ui::TMessage& message) {
  if (message.Msg == WM_UNINSTALL_PROGRESS) {
    Find<ui::TProgressBar>(L"ProgressBar")->SetPosition(static_cast<int>(message.WParam));
    return;
  }
  TForm::WndProc(message);
}
