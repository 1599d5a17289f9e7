// The package configuration: AudioConfig.cfg, read through the private-profile
// functions. Every program fills one PackageConfig at start.
#pragma once

#include <string>

// The configuration record. Text fields are named after their keys; the
// *FullPath fields are folders ending in a backslash.
struct PackageConfig {
  std::wstring SourceFolderFullPath;  // the program's own folder
  std::wstring SourceAppFileName;     // the program's own file name
  std::wstring LanguageFolderName;
  std::wstring SkinFolderName;
  std::wstring ProgramFilesFullPath;
  std::wstring InstallAppTitle;
  std::wstring InstallIconFileName;
  std::wstring InstallFolderName;
  std::wstring ShortcutFolderName;
  std::wstring ShortcutFolderNameUp;
  std::wstring AppShortcutName;
  std::wstring UninstallAppTitle;
  std::wstring UninstallIconFileName;
  std::wstring UninstallShortcutName;
  std::wstring Publisher;
  std::wstring UninstallDisplayName;
  std::wstring InstallFolderFullPath;
  std::wstring APPFileName;
  std::wstring UninstallFileName;
  std::wstring UserManualShortcutName;
  std::wstring SystemX86FolderFullPath;
  std::wstring NativeSystemFolderFullPath;
  std::wstring DeviceActiveIconFileName;
  std::wstring DeviceUnactiveIconFileName;
  std::wstring TrayIconRestorOn;
  std::wstring EffectAPPFileName;
  std::wstring EffectAppShortcutName;
  std::wstring PluginFolderName;
  std::wstring SoundEffectAPPFileName;
  std::wstring DebugLevelApplication;
  std::wstring DebugLevelService;
};

// Fills `config` from `configFileName` (always "AudioConfig.cfg") in the
// folder of `programPath`, and derives the folders from the system. A missing
// file leaves the key fields empty and reports nothing.
void ReadPackageConfig(const std::wstring& configFileName, const std::wstring& programPath,
                       PackageConfig& config);

// 0 when a non-empty value was read into `out` (cut to 1023 characters);
// 1 when the key is absent or empty, leaving `out` unchanged.
int ReadConfigValue(const std::wstring& file, const wchar_t* section, const wchar_t* key, std::wstring& out);
