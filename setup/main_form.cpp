// The wizard's construction and its preparations when it is shown.
#include "setup/main_form.h"

#include "common/file_version.h"
#include "common/folder_tree.h"
#include "common/payload_files.h"
#include "common/resolution_folder.h"
#include "common/trace.h"
#include "common/windows_version.h"
#include "common/wow64.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/sync.h"
#include "setup/background_form.h"
#include "setup/default_device_settings.h"
#include "ui/application.h"
#include "ui/form_loader.h"
#include "ui/std_controls.h"

namespace {

// Sets up the wizard form in two stages. The constructor loads the form and fills inputs_, the
// record the installation thread later reads, from the package's configuration, the Windows
// version and the setup program's own version. FormShow then does the work that needs a window: it
// stores the device-ID groups, makes the per-user copies, reads the switches and puts the texts of
// the saved language on the controls. Both stages use one configuration file name in two places:
// the source folder, which holds the package's settings, and the per-user folder, which holds the
// language choice.
constexpr wchar_t kConfigFile[] = L"AudioConfig.cfg";

}  // namespace

// ReadPackageConfig has to come before the icon, the title, the uninstall record and the per-user
// folder, because all of them are built from inputs_.config. The handler names are registered
// ahead of LoadFormText, so the table is complete when the form text is read.
TMainForm::TMainForm(ui::TComponent* owner, const std::string& formText, TBackgroundForm* background)
    : TForm(owner), background_(background) {
  RegisterHandler(L"FormShow", &TMainForm::FormShow);
  RegisterHandler(L"FormClose", &TMainForm::FormClose);
  RegisterHandler(L"NextBitBtnClick", &TMainForm::NextBitBtnClick);
  RegisterHandler(L"BackBitBtnClick", &TMainForm::BackBitBtnClick);
  RegisterHandler(L"FinishBitBtnClick", &TMainForm::FinishBitBtnClick);
  RegisterHandler(L"CancelBitBtnClick", &TMainForm::CancelBitBtnClick);
  RegisterHandler(L"ComboBoxChange", &TMainForm::ComboBoxChange);
  ui::LoadFormText(*this, formText, "TMainForm.json", {});

  TraceText(L"\n");
  TraceEntry(L"TMainForm::TMainForm");
  const std::wstring program = platform::ProcessImagePath();
  // Keeps at most 31 characters; a shorter version text is taken whole.
  setupVersion_ = OwnFileVersionText().substr(0, 31);
  inputs_.is64Bit = IsRunningOnWow64() == 1;
  if (GetWindowsVersion(&inputs_.osCode, &inputs_.versionNumber, &inputs_.servicePack) != 0)
    TraceText(L"***** Get Windows Version FAIL! *****\n");
  ReadPackageConfig(kConfigFile, program, inputs_.config);
  const std::wstring icon = inputs_.config.SourceFolderFullPath + inputs_.config.InstallIconFileName;
  // A missing icon is passed over silently, and one that fails to load is only traced, so neither
  // stops the setup.
  if (GetFileAttributesW(icon.c_str()) != INVALID_FILE_ATTRIBUTES) {
    try {
      Icon()->LoadFromFile(icon);
      ui::Application().Icon()->LoadFromFile(icon);
    } catch (const ui::Exception&) {
      TraceFailure(L"Load Install Icon FAIL!");
    }
  }
  ui::Application().SetTitle(inputs_.config.InstallAppTitle);
  inputs_.uninstallRecord = MakeUninstallRecord(inputs_.config, setupVersion_);
  // Only the address is handed over here; the group itself is filled by StoreDeviceIdGroups when
  // the form is shown. It stays valid as long as the form does.
  inputs_.usbGroup = &usbGroup_;
  // Ends in a backslash, which PerUserConfig and CopyPerUserFiles rely on when they append a file
  // name directly.
  perUserFolder_ =
      platform::EnvironmentVariable(L"APPDATA") + L"\\" + inputs_.config.InstallFolderName + L"\\";
  inputs_.perUserConfigPath = PerUserConfig();
  installMgr_ = std::make_unique<CInstallMgr>();
}

TMainForm::~TMainForm() {
  // The thread works on this object, and destroying a std::thread that is still joinable would
  // terminate the program.
  if (installThread_.joinable()) installThread_.join();
}

std::wstring TMainForm::SetupConfig() const { return inputs_.config.SourceFolderFullPath + kConfigFile; }
std::wstring TMainForm::PerUserConfig() const { return perUserFolder_ + kConfigFile; }

// The device-ID groups go to the registry, where the other programs and the
// service look for them; false when one cannot be read or stored.
bool TMainForm::StoreDeviceIdGroups() {
  // The chain stops at the first failure, so the USB group may already be in the registry when the
  // HID group fails.
  return usbGroup_.ReadFromConfig(SetupConfig(), L"USB_VID_PID") == 0 &&
         usbGroup_.WriteToRegistry(L"KVN USB DeviceId Group") == 0 &&
         hidGroup_.ReadFromConfig(SetupConfig(), L"HID_VID_PID") == 0 &&
         hidGroup_.WriteToRegistry(L"KVN HID DeviceId Group") == 0;
}

// A per-user folder whose first file is not the configuration gets fresh
// copies of the configuration and the default profile.
void TMainForm::CopyPerUserFiles() {
  std::wstring first;
  if (FirstFileInFolder(perUserFolder_.c_str(), &first) && first == kConfigFile) return;
  CreateDirectoryPath(perUserFolder_.c_str());
  for (const wchar_t* name : {kConfigFile, L"DefaultProfile.ini"}) {
    const std::wstring target = perUserFolder_ + name;
    CopyOneFile((inputs_.config.SourceFolderFullPath + name).c_str(), target.c_str());
    // Clears attributes such as read-only that a copy can take over from its source;
    // ComboBoxChange later writes the chosen language into this configuration.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

void TMainForm::ReadSwitches() {
  // A key that is absent or empty yields the given default, while a text that is not a number
  // yields 0. Without InstallWindowsKB the update switch is therefore 1, but with
  // InstallWindowsKB=abc it is 0.
  const auto read = [this](const wchar_t* section, const wchar_t* key, int missing) {
    WCHAR value[256] = L"";
    GetPrivateProfileStringW(section, key, L"", value, 256, SetupConfig().c_str());
    return *value ? ui::StrToIntDef(value, 0) : missing;
  };
  inputs_.pluginSwitch = !inputs_.config.PluginFolderName.empty();
  inputs_.desktopShortcutSwitch = read(L"Install", L"DesktopShortcutEnable", 0);
  inputs_.updateSwitch = read(L"Install", L"InstallWindowsKB", 1);
  showRebootScreen_ = read(L"Install", L"ShowRebootScreen", 0);
  multiDisplaySetting_ = read(L"Install", L"MultiDisplaySetting", 0);
}

void TMainForm::FormShow(ui::TObject*) {
  TraceEntry(L"TMainForm::FormShow");
  // Kept in a member because the installation thread gets the window through WizardWindow.
  window_ = Handle();
  if (background_) {
    background_->SetBounds(0, 0, background_->BackgroundWidth(), background_->BackgroundHeight());
  }
  if (!StoreDeviceIdGroups()) {
    PostMessageW(window_, WM_QUIT, 0, 0);
    ui::Application().Terminate();  // ends silently
    return;
  }
  // NextBitBtnClick starts the installation only from this page.
  Find<ui::TNotebook>(L"Notebook")->SetActivePage(L"Language");
  CopyPerUserFiles();
  WCHAR language[128] = L"";
  // Read from the per-user copy, so CopyPerUserFiles must have run first.
  GetPrivateProfileStringW(L"Language", L"DefaultLanguage", L"", language, 128, PerUserConfig().c_str());
  currentLanguage_ = language;
  // Sets multiDisplaySetting_, which the choice of the resolution folder below depends on.
  ReadSwitches();
  if (multiDisplaySetting_ == 1)
    resolutionFolder_ = ResolutionFolder(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  // When the language has no text file under the resolution folder, the plain language folder is
  // used instead. This must be settled before the lists are filled and the texts loaded, since
  // both build their paths from resolutionFolder_.
  if (GetFileAttributesW(LanguageFile(currentLanguage_).c_str()) == INVALID_FILE_ATTRIBUTES)
    resolutionFolder_.clear();
  FillLanguageLists();
  LoadTexts(currentLanguage_);
  ApplyTexts();
  WriteDefaultDeviceSettings(SetupConfig());
  Sleep(100);
}
