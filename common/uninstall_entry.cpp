#include "common/uninstall_entry.h"

#include "common/trace.h"
#include "platform/registry.h"

const wchar_t* const kUninstallKeyPath =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KVN72xxAudioExt";

namespace {

const wchar_t* const kValueNames[] = {L"DisplayName", L"UninstallString", L"DisplayIcon", L"DisplayVersion",
                                      L"Publisher"};

std::wstring Quoted(const std::wstring& path) {
  if (path.empty() || path.front() == L'"') return path;
  return L'"' + path + L'"';
}

}  // namespace

UninstallRecord MakeUninstallRecord(const PackageConfig& config, const std::wstring& setupVersion) {
  const std::wstring uninstaller = config.InstallFolderFullPath + config.UninstallFileName + L".exe";
  return {kUninstallKeyPath, config.UninstallDisplayName, uninstaller, uninstaller, setupVersion,
          config.Publisher};
}

void WriteUninstallEntry(const UninstallRecord& record) {
  if (record.KeyPath.empty()) return;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, record.KeyPath.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, record.KeyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS) {
      Trace(L"***** WriteUninstallEntry, cannot create the key *****\n");
      return;
    }
  }
  const std::wstring data[] = {record.DisplayName, Quoted(record.UninstallString), record.DisplayIcon,
                               record.DisplayVersion, record.Publisher};
  for (size_t i = 0; i < std::size(kValueNames); ++i) {
    const DWORD size = static_cast<DWORD>((data[i].size() + 1) * sizeof(WCHAR));
    const LSTATUS status =
        RegSetValueExW(key, kValueNames[i], 0, REG_SZ, reinterpret_cast<const BYTE*>(data[i].c_str()), size);
    if (status != ERROR_SUCCESS) {
      Trace(L"***** WriteUninstallEntry, %s = %d *****\n", kValueNames[i], static_cast<int>(status));
    }
  }
  RegCloseKey(key);
}

void DeleteUninstallEntry(const std::wstring& keyPath) {
  if (keyPath.empty()) return;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  for (const wchar_t* name : kValueNames) RegDeleteValueW(key, name);
  RegCloseKey(key);
  const LSTATUS status = RegDeleteKeyW(HKEY_LOCAL_MACHINE, keyPath.c_str());
  if (status != ERROR_SUCCESS)
    Trace(L"***** DeleteUninstallEntry, RegDeleteKey = %d *****\n", static_cast<int>(status));
}
