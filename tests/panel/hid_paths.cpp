/*
 * Walks the present HID interfaces through SetupAPI and returns the first device path that
 * contains the given text, so a test can open a device without spelling out its whole path.
 */
#include "tests/panel/hid_paths.h"

#include <vector>

#include "platform/devices.h"
#include "platform/hid.h"

namespace test {

std::wstring HidPath(const std::wstring& part) {
  GUID hid{};
  HidD_GetHidGuid(&hid);
  const HDEVINFO set = SetupDiGetClassDevsW(&hid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof(data);
  std::wstring found;
  for (DWORD index = 0; found.empty() && SetupDiEnumDeviceInterfaces(set, nullptr, &hid, index, &data);
       ++index) {
    std::vector<BYTE> buffer(1024);
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.data());
    // SetupAPI wants the size of the fixed structure here, not the 1024 bytes of the buffer, and
    // fails the call otherwise.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (SetupDiGetDeviceInterfaceDetailW(set, &data, detail, 1024, nullptr, nullptr) &&
        std::wstring(detail->DevicePath).find(part) != std::wstring::npos)
      found = detail->DevicePath;
  }
  SetupDiDestroyDeviceInfoList(set);
  return found;
}

}  // namespace test
