#include "panel/core/device_discovery.h"

#include <optional>

#include "common/device_id_mgr.h"
#include "common/device_passes.h"

namespace panel {
namespace {

constexpr size_t kIdDigits = 4;

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

// The number behind the first `prefix`, or behind `fallback` when `prefix`
// does not occur; nullopt when neither does.
std::optional<WORD> HexAfter(const std::wstring& text, const wchar_t* prefix, const wchar_t* fallback) {
  size_t at = text.find(prefix);
  if (at == std::wstring::npos) at = text.find(fallback);
  if (at == std::wstring::npos) return std::nullopt;
  WORD value = 0;
  for (size_t i = at + 4; i < text.size() && i < at + 4 + kIdDigits; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) break;
    value = static_cast<WORD>(value * 16 + digit);
  }
  return value;
}

}  // namespace

void ParseVidPid(const std::wstring& text, WORD* vendorId, WORD* productId) {
  *vendorId = 0;
  *productId = 0;
  const std::optional<WORD> vendor = HexAfter(text, L"VID_", L"Vid_");
  if (!vendor) return;
  *vendorId = *vendor;
  *productId = HexAfter(text, L"PID_", L"Pid_").value_or(0);
}

int SearchDevicePresent(const std::wstring& configPath, std::wstring* hardwareId) {
  // A group that cannot be read accepts nothing, so the search finds nothing.
  CDeviceIdMgr group;
  group.ReadFromConfig(configPath, kUsbDeviceIdSection);
  return FindMatchingDevice(kAudioDeviceClass, kDeviceHardwareIdPattern, group, hardwareId);
}

}  // namespace panel
