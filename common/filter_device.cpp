#include "common/filter_device.h"

#include <cwchar>
#include <string>

#include "base/text.h"
#include "common/device_passes.h"
#include "devicewire/filter_requests.h"
#include "platform/deviceio.h"

namespace {

// The 16-bit number behind `tag` ("VID_", "PID_") in a hardware ID.
unsigned HexAfter(const std::wstring& hardwareId, const wchar_t* tag) {
  const size_t at = hardwareId.find(tag);
  return at == std::wstring::npos ? 0
                                  : static_cast<unsigned>(wcstoul(hardwareId.c_str() + at + 4, nullptr, 16));
}

}  // namespace

bool AnyFilterDeviceActive(const CDeviceIdMgr& usbGroup) {
  bool active = false;
  ForEachMatchingDevice(kAudioDeviceClass, true, std::wcslen(kDeviceHardwareIdPattern), usbGroup,
                        [&](HDEVINFO, PSP_DEVINFO_DATA, const std::wstring& hardwareId) {
                          const std::wstring path = base::Utf8ToWide(devicewire::FilterDevicePath(
                              static_cast<uint16_t>(HexAfter(hardwareId, L"VID_")),
                              static_cast<uint16_t>(HexAfter(hardwareId, L"PID_"))));
                          const HANDLE device = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                            OPEN_EXISTING, 0, nullptr);
                          if (device == INVALID_HANDLE_VALUE) return;
                          CloseHandle(device);
                          active = true;
                        });
  return active;
}
