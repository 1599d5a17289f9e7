// The main window in the notification area: its icon, the popup menu with
// the Language, Skin, Plugin and Close items, and the plugins it starts.
#include "common/app_messages.h"
#include "common/config_reads.h"
#include "common/trace.h"
#include "panel/core/main_form.h"
#include "platform/files.h"
#include "platform/session.h"
#include "ui/application.h"
#include "ui/image_list.h"
#include "ui/list_boxes.h"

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
      if (auto* images = trayIcon_->Icons()) {
        images->Add(trayPicture);
        trayIcon_->SetIconIndex(1);
      }
    } catch (const ui::Exception&) {
      TraceFailure(L"Load Install Icon FAIL!");
    }
  }
  trayIcon_->SetHint(ReadConfigText(configFile_, L"TrayIconHint", L"HintName"));
  ui::Application().SetTitle(config_.InstallAppTitle);
}

void TAudioMainForm::BuildMenus() {
  look_.BuildLanguageMenu(*languageMenu_, [this](ui::TObject* item) { LanguageMenuClick(item); });
  look_.BuildSkinMenu(*skinMenu_, [this](ui::TObject* item) { SkinMenuClick(item); });
  auto& folders = *dynamic_cast<ui::TDirectoryListBox*>(FindComponent(L"DirectoryListBox"));
  std::vector<std::wstring> listed;
  if (folders.SetDirectory(programFolder_ + config_.PluginFolderName))
    for (int i = 0; i < folders.Count(); ++i) listed.push_back(folders.GetItemPath(i));
  pluginCount_ = BuildPluginMenu(*modeMenu_, listed, plugins_, [this](ui::TObject* item) { PluginMenuClick(item); });
  modeMenu_->SetVisible(pluginCount_ != 0);
}

void TAudioMainForm::PluginMenuClick(ui::TObject* sender) {
  auto* item = dynamic_cast<ui::TMenuItem*>(sender);
  if (!item) return;
  StartPlugin(*item, plugins_);
  SetVisible(false);
}

// A double click on the tray icon shows the window, unless a plugin runs.
void TAudioMainForm::CTrayIconRestore(ui::TObject*) {
  if (AnyPluginChecked(*modeMenu_))
    trayIcon_->HideApplication();
  else
    SetVisible(true);
}

void TAudioMainForm::CloseMenuClick(ui::TObject*) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, effectExitMessage_, 0, 0, SMTO_NORMAL, 100, &ignored);
  Close();
}

void TAudioMainForm::SkinMenuClick(ui::TObject* sender) {
  auto* item = dynamic_cast<ui::TMenuItem*>(sender);
  if (!item) return;
  look_.SwitchSkin(*item);
  ApplyLook();
  ApplyTexts();
  features_.RefreshDisplays();
  ShowPage(state_.page);
  look_.SaveUserChoices();
}

void TAudioMainForm::LanguageMenuClick(ui::TObject* sender) {
  auto* item = dynamic_cast<ui::TMenuItem*>(sender);
  if (!item) return;
  look_.SwitchLanguage(*item);
  ApplyTexts();
  ShowPage(state_.page);
  look_.SaveUserChoices();
}

}  // namespace panel
