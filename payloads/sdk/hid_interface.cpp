#include "payloads/sdk/hid_interface.h"

#include <string>
#include <vector>

#include "platform/deviceio.h"
#include "platform/devices.h"
#include "platform/hid.h"
#include "platform/sync.h"

namespace dllkv {
namespace {

// The device paths of the present HID interfaces, in the machine's order.
std::vector<std::wstring> PresentHidPaths() {
  GUID hidClass{};
  HidD_GetHidGuid(&hidClass);
  std::vector<std::wstring> paths;
  const HDEVINFO set =
      SetupDiGetClassDevsW(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return paths;
  // One buffer with room for any interface path; a longer one is no headset's.
  std::vector<BYTE> buffer(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) + MAX_PATH * sizeof(WCHAR));
  auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.data());
  SP_DEVICE_INTERFACE_DATA entry{};
  entry.cbSize = sizeof(entry);
  for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hidClass, index, &entry); ++index) {
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (SetupDiGetDeviceInterfaceDetailW(set, &entry, detail, static_cast<DWORD>(buffer.size()), nullptr,
                                         nullptr))
      paths.emplace_back(detail->DevicePath);
  }
  SetupDiDestroyDeviceInfoList(set);
  return paths;
}

bool CarriesIds(HANDLE device, WORD vendorId, WORD productId) {
  HIDD_ATTRIBUTES attributes{};
  attributes.Size = sizeof(attributes);
  return HidD_GetAttributes(device, &attributes) && attributes.VendorID == vendorId &&
         attributes.ProductID == productId;
}

DWORD OutputReportLength(HANDLE device) {
  PHIDP_PREPARSED_DATA preparsed = nullptr;
  if (!HidD_GetPreparsedData(device, &preparsed)) return 0;
  HIDP_CAPS caps{};
  const bool known = HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS;
  HidD_FreePreparsedData(preparsed);
  return known ? caps.OutputReportByteLength : 0;
}

}  // namespace

HANDLE OpenHidInterface(WORD vendorId, WORD productId, DWORD* reportLength) {
  for (const std::wstring& path : PresentHidPaths()) {
    const HANDLE device =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (device == INVALID_HANDLE_VALUE) continue;
    if (CarriesIds(device, vendorId, productId)) {
      *reportLength = OutputReportLength(device);
      return device;
    }
    CloseHandle(device);
  }
  return nullptr;
}

}  // namespace dllkv
