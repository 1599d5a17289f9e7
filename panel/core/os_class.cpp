/*
 * Asks the system for its version and sorts platform, major and minor number into one small class
 * number.
 */
#include "panel/core/os_class.h"

#include "platform/environment.h"

namespace panel {
namespace {

constexpr DWORD kPlatformWindows9x = 1;
constexpr DWORD kOsVersionInfoWSize = 276;

}  // namespace

int GetOsClass() {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = kOsVersionInfoExWSize;
  // When the extended structure size is refused, the shorter one is tried on a cleared structure;
  // 0 is returned if both fail.
  if (RtlGetVersion(&info) != 0) {
    info = {};
    info.dwOSVersionInfoSize = kOsVersionInfoWSize;
    if (RtlGetVersion(&info) != 0) return 0;
  }
  const DWORD major = info.dwMajorVersion;
  const DWORD minor = info.dwMinorVersion;
  if (info.dwPlatformId == kPlatformWindows9x && major == 4) {
    if (minor == 10) return 1;
    if (minor == 90) return 3;
  }
  if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    if (major == 5 && minor == 0) return 2;
    if (major == 5 && minor == 1) return 4;
    // Version 10.0 gives 6 here, while 5.2 matches no test and ends at 0.
    if (major > 5) return kOsClassVistaOrLater;
  }
  return 0;
}

}  // namespace panel
