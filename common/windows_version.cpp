#include "common/windows_version.h"

#include <string>

#include "common/trace.h"
#include "platform/environment.h"
#include "platform/modules.h"

namespace {

struct VersionRow {
  unsigned major, minor;
  int versionNumber;
  const wchar_t* name;
};

constexpr VersionRow kVersions[] = {
    {4, 0, 0x400, L"NT4"},    {5, 0, 0x500, L"WIN2000"},
    {5, 1, 0x501, L"WINXP"},  {5, 2, 0x502, L"Windows Server 2003"},
    {6, 0, 0x600, L"VISTA"},  {6, 1, 0x601, L"WIN7"},
    {6, 2, 0x602, L"WIN8"},   {6, 3, 0x603, L"WIN8.1"},
    {10, 0, 0xA00, L"WIN10"},
};

constexpr const wchar_t* kOsCodeNames[] = {L"NT4",  L"WIN2000", L"WINXP", L"VISTA",
                                           L"WIN7", L"WIN8",    L"WIN10"};

int OsCodeFor(unsigned major, unsigned minor) {
  switch (major) {
    case 4:
      return 0;
    case 5:
      return minor == 0 ? 1 : 2;
    case 6:
      return minor == 0 ? 3 : minor == 1 ? 4 : minor == 2 || minor == 3 ? 5 : -1;
    case 10:
      return 6;
    default:
      return -1;
  }
}

int VersionNumberFor(unsigned major, unsigned minor) {
  for (const VersionRow& row : kVersions) {
    if (row.major == major && row.minor == minor) return row.versionNumber;
  }
  return -1;
}

const wchar_t* VersionName(int versionNumber) {
  for (const VersionRow& row : kVersions) {
    if (row.versionNumber == versionNumber) return row.name;
  }
  return L"Unknown";
}

const wchar_t* OsCodeName(int osCode) {
  return osCode >= 0 && osCode < static_cast<int>(std::size(kOsCodeNames)) ? kOsCodeNames[osCode]
                                                                           : L"Unknown";
}

int QueryWindowsVersion(int* osCode, int* versionNumber, int* servicePack, bool traceRawVersion) {
  using RtlGetVersionFn = NTSTATUS (*)(OSVERSIONINFOEXW*);
  // Asked of ntdll directly, so the answer is the real version whatever the
  // program's manifest claims.
  const auto rtlGetVersion =
      reinterpret_cast<RtlGetVersionFn>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion"));
  if (!rtlGetVersion) return 1;
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = kOsVersionInfoExWSize;
  if (rtlGetVersion(&info) != STATUS_SUCCESS) return 2;
  if (traceRawVersion) {
    Trace(L"GetWindowsVersion: Major = 0x%.8X, Minor = 0x%.8X\n", info.dwMajorVersion, info.dwMinorVersion);
  }
  if (osCode) *osCode = OsCodeFor(info.dwMajorVersion, info.dwMinorVersion);
  if (versionNumber) *versionNumber = VersionNumberFor(info.dwMajorVersion, info.dwMinorVersion);
  if (servicePack) *servicePack = info.wServicePackMajor;
  return 0;
}

}  // namespace

int GetWindowsVersion(int* osCode, int* versionNumber, int* servicePack) {
  return QueryWindowsVersion(osCode, versionNumber, servicePack, false);
}

void TraceWindowsVersion(const int* osCode, const int* versionNumber, const int* servicePack) {
  if (versionNumber) {
    Trace(L"##### The OS is %s #####\n", VersionName(*versionNumber));
  } else if (osCode) {
    Trace(L"##### The OS is %s #####\n", OsCodeName(*osCode));
  }
  if (servicePack) Trace(L"##### The service pack version = %d #####\n", *servicePack);
}

int CVersionInfoMgr::GetWindowsVersion(int* osCode, int* versionNumber, int* servicePack) {
  return QueryWindowsVersion(osCode, versionNumber, servicePack, true);
}

void CVersionInfoMgr::TraceWindowsVersion(const int* osCode, const int* versionNumber,
                                          const int* servicePack) {
  ::TraceWindowsVersion(osCode, versionNumber, servicePack);
}
