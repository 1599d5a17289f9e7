// The installation manager: its own copy of the OS facts and system folders,
// and the update package KB3033929 that 64-bit Windows 7 with a service pack
// needs: written out on every system, installed where it is missing.
#pragma once

#include <string>

#include "common/windows_version.h"
#include "platform/win_types.h"

class CInstallMgr {
 public:
  // Reads the folders, then the version (tracing both).
  CInstallMgr();

  // Writes the package resource to the system folder with the normal
  // attribute: 0 written, 1 no such resource, 2 not written.
  int CopyUpdatePackage(LPCWSTR typeName, int resourceId);
  // 1 when the installed-package marker (1: the applicability cache key,
  // 2: a Packages sub-key named for the update) is present, else 0.
  int IsUpdateInstalled(int marker);
  // Installs the package when this system needs it and lacks it: 0 nothing
  // to do or installed (its installer ran), 1 the installer did not start.
  int InstallUpdate();
  // Opens `file` with its associated program: 0 started (and, with a
  // timeout of -1, ended; a positive one waits that long while dispatching
  // this thread's messages; 0 returns at once), 1 not started.
  int RunAndWait(const std::wstring& file, int timeout);

  const std::wstring& SystemFolder() const { return systemFolder_; }

 private:
  bool is64Bit_ = false;
  int osCode_ = 0;
  int versionNumber_ = 0;
  int servicePack_ = 0;
  std::wstring systemX86Folder_;
  std::wstring systemFolder_;
  std::wstring programFilesFolder_;
  CVersionInfoMgr versionInfo_;
};

// Why a system does not take the update; empty when it does. Traced by the
// wizard and the manager alike.
const wchar_t* UpdateNotNeededReason(bool is64Bit, int osCode, int servicePack);

// The update package's file name and its resource.
inline constexpr wchar_t kUpdatePackageFile[] = L"Windows6.1-KB3033929-x64.msu";
inline constexpr wchar_t kUpdateResourceType[] = L"WindowPatch";
inline constexpr int kUpdateResourceId = 110;
