// The package's entry in the installed-programs list, a key below
// HKEY_LOCAL_MACHINE (kUninstallKeyPath); in the 32-bit view on 64-bit
// Windows, as for every 32-bit program (Windows lists both views).
#pragma once

#include <string>

#include "common/package_config.h"

extern const wchar_t* const kUninstallKeyPath;

// What the setup program registers; each field but KeyPath is the REG_SZ
// value of the same name.
struct UninstallRecord {
  std::wstring KeyPath;  // below HKEY_LOCAL_MACHINE
  std::wstring DisplayName;
  std::wstring UninstallString;  // the uninstall program's path
  std::wstring DisplayIcon;
  std::wstring DisplayVersion;
  std::wstring Publisher;
};

// The record for this package: kUninstallKeyPath, the configuration's
// display name and publisher, the uninstall program in the install folder
// (UninstallFileName + ".exe") as uninstall string and icon, and the setup
// program's version text.
UninstallRecord MakeUninstallRecord(const PackageConfig& config, const std::wstring& setupVersion);

// Opens the key, or creates it, and sets the five values in the order of the
// record, replacing those of an earlier installation. The uninstall string
// is a command line, so its path is written in double quotes (unless it is
// quoted already): unquoted, Windows would try "C:\Program.exe" first for a
// path with spaces. A record without a key path writes nothing.
void WriteUninstallEntry(const UninstallRecord& record);

// Deletes the five values and then the key itself (with any other values it
// holds; a key with sub-keys stays). Nothing happens when the key cannot be
// opened or `keyPath` is empty.
void DeleteUninstallEntry(const std::wstring& keyPath);
