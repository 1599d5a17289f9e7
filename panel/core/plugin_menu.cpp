/*
 * Fills a menu from folder names filtered by a configuration section, and starts the program
 * behind an item. The caption is the only link between the two steps: an item keeps no path, so
 * PluginProgramPath rebuilds it from the text. StartPlugin broadcasts the exit messages with
 * pauses between them before it checks the item and launches.
 */
#include "panel/core/plugin_menu.h"

#include "common/app_messages.h"
#include "common/config_reads.h"
#include "common/trace.h"
#include "platform/session.h"
#include "platform/shell.h"
#include "platform/sync.h"
#include "ui/graphic_controls.h"

namespace panel {
namespace {

constexpr size_t kPluginNameChars = 31;

void Broadcast(const wchar_t* messageName, UINT timeout) {
  DWORD_PTR ignored = 0;
  // With HWND_BROADCAST the timeout counts for each top-level window separately, so the whole call
  // can take longer than the value given.
  SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(messageName), 0, 0, SMTO_NORMAL, timeout, &ignored);
}

void StartThroughShell(const std::wstring& program) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpFile = program.c_str();
  info.lpParameters = program.c_str();
  info.nShow = 0;
  // SEE_MASK_NOCLOSEPROCESS gives the caller a process handle to close; closing it does not end
  // the program.
  if (ShellExecuteExW(&info) && info.hProcess) CloseHandle(info.hProcess);
}

}  // namespace

std::wstring PluginFolder(const PluginPlaces& places) {
  return places.programFolder + places.pluginFolderName + L"\\";
}

int BuildPluginMenu(ui::TMenuItem& modeMenu, const std::vector<std::wstring>& subfolderNames,
                    const PluginPlaces& places, ui::TNotifyEvent onClick) {
  int count = 0;
  for (const std::wstring& subfolder : subfolderNames) {
    const std::wstring name = subfolder.substr(0, kPluginNameChars);
    if (ReadConfigInt(places.configFile, L"Application", name.c_str()) == 0) continue;
    auto* item = new ui::TMenuItem(modeMenu.Owner());
    item->SetCaption(name);
    item->SetRadioItem(true);
    item->SetAutoCheck(true);
    item->OnClick = onClick;
    modeMenu.Add(item);
    ++count;
  }
  return count;
}

std::wstring PluginProgramPath(const PluginPlaces& places, const std::wstring& caption) {
  const std::wstring name = ui::StripAccelerators(caption);
  // With program folder C:\Panel\, plugin folder name Plugin and caption Echo, this gives
  // C:\Panel\Plugin\Echo\Echo.exe.
  return PluginFolder(places) + name + L"\\" + name + L".exe";
}

void StartPlugin(ui::TMenuItem& item, const PluginPlaces& places) {
  Broadcast(kEffectExitMessage, 100);
  TraceText(kAppExitResumeMessage);
  Broadcast(kAppExitResumeMessage, 1000);
  Sleep(300);
  for (int i = 0; i < 2; ++i) {
    TraceText(L"WM_APP_EXIT_EFFECT");
    Broadcast(kEffectExitMessage, 1000);
    Sleep(300);
  }
  // The check comes after the resume broadcast, because that message unchecks all items and could
  // clear a check set earlier.
  item.SetChecked(true);
  const std::wstring program = PluginProgramPath(places, item.Caption());
  TraceText(program.c_str());
  StartThroughShell(program);
}

void UncheckPlugins(ui::TMenuItem& modeMenu) {
  for (int i = 0; i < modeMenu.Count(); ++i) modeMenu.Items(i)->SetChecked(false);
}

bool AnyPluginChecked(const ui::TMenuItem& modeMenu) {
  for (int i = 0; i < modeMenu.Count(); ++i)
    if (modeMenu.Items(i)->Checked()) return true;
  return false;
}

}  // namespace panel
