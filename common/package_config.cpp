#include "common/package_config.h"

#include "common/system_folders.h"
#include "common/trace.h"
#include "common/wow64.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace {

constexpr DWORD kConfigValueBufferChars = 1024;

struct KeyField {
  const wchar_t* section;
  const wchar_t* key;
  std::wstring PackageConfig::*field;
};

// The order in which the keys are read.
constexpr KeyField kKeyFields[] = {
    {L"Language", L"LanguageFolderName", &PackageConfig::LanguageFolderName},
    {L"Skin", L"SkinFolderName", &PackageConfig::SkinFolderName},
    {L"Install", L"InstallAppTitle", &PackageConfig::InstallAppTitle},
    {L"Install", L"InstallIconFileName", &PackageConfig::InstallIconFileName},
    {L"Install", L"InstallFolderName", &PackageConfig::InstallFolderName},
    {L"Install", L"ShortcutFolderName", &PackageConfig::ShortcutFolderName},
    {L"Install", L"ShortcutFolderNameUp", &PackageConfig::ShortcutFolderNameUp},
    {L"Install", L"AppShortcutName", &PackageConfig::AppShortcutName},
    {L"Uninstall", L"UninstallAppTitle", &PackageConfig::UninstallAppTitle},
    {L"Uninstall", L"UninstallIconFileName", &PackageConfig::UninstallIconFileName},
    {L"Uninstall", L"UninstallShortcutName", &PackageConfig::UninstallShortcutName},
    {L"Uninstall", L"Publisher", &PackageConfig::Publisher},
    {L"Uninstall", L"UninstallDisplayName", &PackageConfig::UninstallDisplayName},
    {L"Application", L"DeviceActiveIconFileName", &PackageConfig::DeviceActiveIconFileName},
    {L"Application", L"DeviceUnactiveIconFileName", &PackageConfig::DeviceUnactiveIconFileName},
    {L"Application", L"TrayIconRestorOn", &PackageConfig::TrayIconRestorOn},
    {L"Install", L"APPFileName", &PackageConfig::APPFileName},
    {L"Install", L"UserManualShortcutName", &PackageConfig::UserManualShortcutName},
    {L"Uninstall", L"UninstallFileName", &PackageConfig::UninstallFileName},
    {L"DebugLevel", L"Application", &PackageConfig::DebugLevelApplication},
    {L"DebugLevel", L"Service", &PackageConfig::DebugLevelService},
    {L"Install", L"EffectAPPFileName", &PackageConfig::EffectAPPFileName},
    {L"Install", L"EffectAppShortcutName", &PackageConfig::EffectAppShortcutName},
    {L"Plugin", L"PluginFolderName", &PackageConfig::PluginFolderName},
    {L"Install", L"SoundEffectAPPFileName", &PackageConfig::SoundEffectAPPFileName},
};

}  // namespace

int ReadConfigValue(const std::wstring& file, const wchar_t* section, const wchar_t* key, std::wstring& out) {
  WCHAR value[kConfigValueBufferChars];
  if (GetPrivateProfileStringW(section, key, L"", value, kConfigValueBufferChars, file.c_str()) == 0)
    return 1;
  out = value;
  return 0;
}

void ReadPackageConfig(const std::wstring& configFileName, const std::wstring& programPath,
                       PackageConfig& config) {
  const size_t lastBackslash = programPath.rfind(L'\\');
  const size_t nameStart = lastBackslash == std::wstring::npos ? 0 : lastBackslash + 1;
  config.SourceAppFileName = programPath.substr(nameStart);
  config.SourceFolderFullPath = programPath.substr(0, nameStart);
  Trace(L"##### SourceAppFileName = %s\n", config.SourceAppFileName.c_str());
  Trace(L"##### SourceFolderFullPath = %s\n", config.SourceFolderFullPath.c_str());

  // Without a folder the file is the one in the current folder (a bare name
  // would send the profile functions to the Windows folder).
  const std::wstring file =
      (config.SourceFolderFullPath.empty() ? L".\\" : config.SourceFolderFullPath) + configFileName;
  for (const KeyField& entry : kKeyFields)
    ReadConfigValue(file, entry.section, entry.key, config.*entry.field);
  if (config.DebugLevelApplication.empty()) config.DebugLevelApplication = L"0";
  if (config.DebugLevelService.empty()) config.DebugLevelService = L"0";

  config.ProgramFilesFullPath = ProgramFilesFolder();
  config.InstallFolderFullPath = config.ProgramFilesFullPath + config.InstallFolderName + L"\\";
  const bool wow64 = IsRunningOnWow64() != 0;
  config.SystemX86FolderFullPath = SystemX86Folder(wow64);
  config.NativeSystemFolderFullPath = NativeSystemFolder(wow64);
}
