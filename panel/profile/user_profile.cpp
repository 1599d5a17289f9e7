#include "panel/profile/user_profile.h"

#include "common/config_reads.h"
#include "panel/core/direct_device.h"
#include "panel/profile/profile_paths.h"
#include "platform/profile.h"
#include "platform/sync.h"
#include "ui/dialogs.h"

namespace panel {
namespace {

constexpr wchar_t kProfileFilter[] = L"INI (*.ini)|*.ini";

std::optional<std::wstring> RunDialog(ui::TOpenDialog& dialog, const std::wstring& folder) {
  dialog.Filter = kProfileFilter;
  dialog.InitialDir = folder;
  if (!dialog.Execute()) return std::nullopt;
  return dialog.FileName;
}

std::wstring UserFolderMade(const SoundSettings& settings) {
  const std::wstring folder = UserProfileFolder(settings.installFolderName);
  CreateFolder(folder);
  return folder;
}

}  // namespace

bool HeadsetReachable(const SoundWindow& window) {
  const HANDLE device = OpenHidDevice(window.VendorId(), window.ProductId());
  if (!device) return false;
  CloseHandle(device);
  return true;
}

std::optional<std::wstring> ChooseProfileToSave(ui::TForm& owner, const SoundSettings& settings) {
  const std::wstring folder = UserFolderMade(settings);
  ui::TSaveDialog dialog(&owner);
  dialog.FileName = L"AudioSetting.ini";
  std::optional<std::wstring> chosen = RunDialog(dialog, folder);
  if (chosen && chosen->find(L".ini") == std::wstring::npos) *chosen += L".ini";
  return chosen;
}

std::optional<std::wstring> ChooseProfileToLoad(ui::TForm& owner, const SoundSettings& settings) {
  const std::wstring last = ReadConfigText(settings.configFile, L"LastINI", L"Path", kPathValueChars);
  const std::wstring folder = last.empty() ? UserFolderMade(settings) : FolderOf(last);
  ui::TOpenDialog dialog(&owner);
  return RunDialog(dialog, folder);
}

void RememberSavedProfile(const SoundSettings& settings, const std::wstring& profile) {
  WritePrivateProfileStringW(L"LastINI", L"Path", profile.c_str(), settings.configFile.c_str());
}

}  // namespace panel
