#include "setup/install_mgr.h"

#include <cwctype>

#include "base/wide_format.h"
#include "common/payload_files.h"
#include "common/system_folders.h"
#include "common/trace.h"
#include "common/wow64.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/session.h"
#include "platform/shell.h"
#include "platform/sync.h"

namespace {

constexpr int kWin7 = 4;
constexpr wchar_t kServicingKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing";
constexpr wchar_t kCachedPackage[] = L"Package_for_KB3033929~31bf3856ad364e35~amd64~~6.1.1.1";

HKEY OpenServicingKey(const std::wstring& path) {
  HKEY key = nullptr;
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS
             ? key
             : nullptr;
}

// Byte-wise comparison without regard to case, as the check has always done.
bool StartsWithIgnoringCase(const std::wstring& name, const std::wstring& prefix) {
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::towlower(name[i]) != std::towlower(prefix[i])) return false;
  }
  return true;
}

// A Packages sub-key whose name begins with "Package_for_KB3033929~".
bool PackagesKeyNamesTheUpdate() {
  const HKEY packages = OpenServicingKey(std::wstring(kServicingKey) + L"\\Packages");
  if (!packages) return false;
  const std::wstring prefix = base::FormatWide(261, L"Package_for_%s~", L"KB3033929");
  bool found = false;
  WCHAR name[261];
  for (DWORD index = 0;; ++index) {
    DWORD length = std::size(name);
    if (RegEnumKeyExW(packages, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    if (StartsWithIgnoringCase(name, prefix)) {
      found = true;
      break;
    }
  }
  RegCloseKey(packages);
  return found;
}

// Dispatches this thread's messages for about `milliseconds` of machine time.
void PumpFor(int milliseconds) {
  constexpr int kSlice = 10;
  for (int waited = 0; waited < milliseconds; waited += kSlice) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(kSlice);
  }
}

}  // namespace

const wchar_t* UpdateNotNeededReason(bool is64Bit, int osCode, int servicePack) {
  if (!is64Bit) return L"##### The OS is 32-Bit #####\n";
  if (osCode != kWin7) return L"##### The OS is not Win7 #####\n";
  if (servicePack == 0) return L"##### The OS is Win7, but not install the service pack! #####\n";
  return L"";
}

CInstallMgr::CInstallMgr() {
  is64Bit_ = IsRunningOnWow64() == 1;
  systemX86Folder_ = SystemX86Folder(is64Bit_);
  systemFolder_ = NativeSystemFolder(is64Bit_);
  programFilesFolder_ = ProgramFilesFolder();
  if (versionInfo_.GetWindowsVersion(&osCode_, &versionNumber_, &servicePack_) != 0)
    TraceText(L"CInstallMgr::CInstallMgr ***** GetWindowsVersion FAIL! *****\n");
  versionInfo_.TraceWindowsVersion(&osCode_, &versionNumber_, &servicePack_);
}

int CInstallMgr::CopyUpdatePackage(LPCWSTR typeName, int resourceId) {
  DWORD size = 0;
  const void* bytes = LoadPayload(typeName, resourceId, &size);
  if (!bytes) return 1;
  const std::wstring path = systemFolder_ + kUpdatePackageFile;
  if (WritePayloadFile(path.c_str(), bytes, size) != 0) return 2;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return 0;
}

int CInstallMgr::IsUpdateInstalled(int marker) {
  if (marker == 2) return PackagesKeyNamesTheUpdate() ? 1 : 0;
  const HKEY cached =
      OpenServicingKey(std::wstring(kServicingKey) + L"\\ApplicabilityEvaluationCache\\" + kCachedPackage);
  if (!cached) return 0;
  RegCloseKey(cached);
  return 1;
}

int CInstallMgr::InstallUpdate() {
  if (const wchar_t* reason = UpdateNotNeededReason(is64Bit_, osCode_, servicePack_); *reason) {
    TraceText(reason);
    return 0;
  }
  if (IsUpdateInstalled(1) || IsUpdateInstalled(2)) return 0;
  TraceText(L"***** Service pack KDB3033929 not EXIST! *****\n");
  if (RunAndWait(systemFolder_ + kUpdatePackageFile, -1) != 0) {
    TraceText(L"***** InstallKB3033929 *****\n");
    return 1;
  }
  return 0;
}

int CInstallMgr::RunAndWait(const std::wstring& file, int timeout) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpFile = file.c_str();
  info.nShow = 0;
  if (!ShellExecuteExW(&info)) return 1;
  if (timeout < 0) {
    WaitForSingleObject(info.hProcess, INFINITE);
  } else if (timeout > 0) {
    PumpFor(timeout);
  }
  CloseHandle(info.hProcess);
  return 0;
}
