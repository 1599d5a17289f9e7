// The main window in the notification area: its icon, the popup menu with
// the Language, Skin, Plugin and Close items, and the plugins it starts.
#include "common/config_reads.h"
#include "common/folder_tree.h"
#include "common/trace.h"
#include "panel/core/main_form.h"
#include "platform/files.h"
#include "platform/session.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/image_list.h"
#include "ui/sysutils.h"

namespace panel {

// The program's icon for the application and the tray (the tray shows the
// image list's second picture, the one loaded here), and the tray's hint.
void TAudioMainForm::SetUpIcons() {
  const std::wstring icon = programFolder_ + config_.InstallIconFileName;
  if (!config_.InstallIconFileName.empty() && GetFileAttributesW(icon.c_str()) != INVALID_FILE_ATTRIBUTES) {
    try {
      ui::Application().Icon()->LoadFromFile(icon);
      ui::TPicture trayPicture;
      trayPicture.LoadFromFile(icon);
      if (ui::TImageList* images = trayIcon_->Icons()) trayIcon_->SetIconIndex(images->Add(trayPicture));
    } catch (const ui::Exception&) {
      TraceFailure(L"Load Install Icon FAIL!");
    }
  }
  trayIcon_->SetHint(ReadConfigText(configFile_, L"TrayIconHint", L"HintName"));
  ui::Application().SetTitle(config_.InstallAppTitle);
}

void TAudioMainForm::BuildMenus() {
  languages_->BuildLanguageMenu();
  skin_->BuildMenu(*skinMenu_, [this](ui::TObject* item) { SkinMenuClick(item); });
  pluginCount_ = BuildPluginMenu(*modeMenu_, SubfolderNames(PluginFolder(plugins_)), plugins_,
                                 [this](ui::TObject* item) { PluginMenuClick(item); });
  modeMenu_->SetVisible(pluginCount_ != 0);
}

void TAudioMainForm::PluginMenuClick(ui::TObject* sender) {
  auto* item = dynamic_cast<ui::TMenuItem*>(sender);
  if (!item) return;
  StartPlugin(*item, plugins_);
  SetVisible(false);
}

// A double click on the tray icon shows the window (the tray icon has done
// that already), unless a plugin runs.
void TAudioMainForm::CTrayIconRestore(ui::TObject*) {
  if (AnyPluginChecked(*modeMenu_)) trayIcon_->HideApplication();
}

void TAudioMainForm::CloseMenuClick(ui::TObject*) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, effectExitMessage_, 0, 0, SMTO_NORMAL, 100, &ignored);
  Close();
}

// A skin that cannot be loaded is reported; the window keeps what it shows.
void TAudioMainForm::SkinMenuClick(ui::TObject* sender) {
  auto* item = dynamic_cast<ui::TMenuItem*>(sender);
  if (!item) return;
  const std::wstring error = skin_->SkinMenuClick(*item, state_, languages_->LanguageName());
  if (!error.empty()) ui::Application().MessageBox(error, config_.InstallAppTitle, MB_OK | MB_ICONWARNING);
}

}  // namespace panel
