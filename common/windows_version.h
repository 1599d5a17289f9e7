// Which Windows the program runs on, told apart from NT 4 to Windows 10.
//
//   OS code         0 NT4, 1 2000, 2 XP/2003, 3 Vista, 4 Win7, 5 Win8/8.1, 6 Win10, -1 unknown
//   version number  major in the high byte, minor in the low byte (0x601 for
//                   Windows 7), -1 for a pair not in the table
//   service pack    the major service-pack number, 0 for none
#pragma once

// 0 success; 1 RtlGetVersion is not exported by ntdll.dll; 2 it failed.
// Null pointers are skipped; on failure the outputs are left untouched.
int GetWindowsVersion(int* osCode, int* versionNumber, int* servicePack);

// "##### The OS is WIN7 #####" (by version number when given, else by OS
// code), then "##### The service pack version = 1 #####" when given.
void TraceWindowsVersion(const int* osCode, const int* versionNumber, const int* servicePack);

// The OS-version helpers as the installation manager carries them; its
// GetWindowsVersion first traces the raw major and minor version.
class CVersionInfoMgr {
 public:
  int GetWindowsVersion(int* osCode, int* versionNumber, int* servicePack);
  void TraceWindowsVersion(const int* osCode, const int* versionNumber, const int* servicePack);
};
