// The chip's registers and GPIO pins over the device's HID interface.
#include <algorithm>
#include <memory>
#include <vector>

#include "panel/core/direct_device.h"
#include "platform/deviceio.h"
#include "platform/devices.h"
#include "platform/hid.h"

namespace panel {
namespace {

constexpr BYTE kCommandGroup = 0x60;
constexpr BYTE kAddressCommand = 0x10;
constexpr BYTE kWriteCommand = 0x20;
constexpr BYTE kGpioWriteCommand = 0x3C;
constexpr BYTE kGpioReadCommand = 0x30;
constexpr DWORD kCommandBytes = 5;  // bytes 0–4 carry every command

HIDP_CAPS Capabilities(HANDLE device) {
  HIDP_CAPS caps{};
  PHIDP_PREPARSED_DATA data = nullptr;
  if (!HidD_GetPreparsedData(device, &data)) return caps;
  if (HidP_GetCaps(data, &caps) != HIDP_STATUS_SUCCESS) caps = HIDP_CAPS{};
  HidD_FreePreparsedData(data);
  return caps;
}

// Sends bytes 1–4 of a command in an output report of `length` bytes; a
// report shorter than the command carries what fits.
bool SendCommand(HANDLE device, DWORD length, BYTE byte1, BYTE byte2, BYTE byte3, BYTE byte4) {
  std::vector<BYTE> report(std::max(length, kCommandBytes), 0);
  report[1] = byte1;
  report[2] = byte2;
  report[3] = byte3;
  report[4] = byte4;
  return HidD_SetOutputReport(device, report.data(), length);
}

bool SelectAddress(HANDLE device, DWORD length, WORD address) {
  return SendCommand(device, length, kCommandGroup, static_cast<BYTE>(address & 0xFF),
                     static_cast<BYTE>(address >> 8), kAddressCommand);
}

bool ReceiveReport(HANDLE device, DWORD length, std::vector<BYTE>* report) {
  report->assign(length, 0);
  return HidD_GetInputReport(device, report->data(), length);
}

// The interface that enumerates at `index`: nullptr when there is none,
// INVALID_HANDLE_VALUE when it cannot be opened, else the open handle.
HANDLE OpenInterface(HDEVINFO set, const GUID& hidGuid, DWORD index, bool* more) {
  SP_DEVICE_INTERFACE_DATA interfaceData{};
  interfaceData.cbSize = sizeof(interfaceData);
  *more = SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, index, &interfaceData);
  if (!*more) return INVALID_HANDLE_VALUE;
  DWORD size = 0;
  SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, nullptr, 0, &size, nullptr);
  if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return INVALID_HANDLE_VALUE;
  std::unique_ptr<BYTE[]> buffer(new BYTE[size]());
  auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.get());
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
  if (!SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, detail, size, nullptr, nullptr))
    return INVALID_HANDLE_VALUE;
  return CreateFileW(detail->DevicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
}

}  // namespace

HANDLE OpenHidDevice(WORD vendorId, WORD productId) {
  GUID hidGuid{};
  HidD_GetHidGuid(&hidGuid);
  const HDEVINFO set =
      SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE found = nullptr;
  bool more = true;
  for (DWORD index = 0; more && !found; ++index) {
    const HANDLE device = OpenInterface(set, hidGuid, index, &more);
    if (device == INVALID_HANDLE_VALUE) continue;
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof(attributes);
    if (HidD_GetAttributes(device, &attributes) && attributes.VendorID == vendorId &&
        attributes.ProductID == productId) {
      found = device;
    } else {
      CloseHandle(device);
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return found;
}

DWORD GetOutputReportLength(HANDLE device) { return Capabilities(device).OutputReportByteLength; }

DWORD GetInputReportLength(HANDLE device) { return Capabilities(device).InputReportByteLength; }

int WriteDeviceRegister(HANDLE device, WORD address, BYTE value) {
  const DWORD length = GetOutputReportLength(device);
  if (length == 0) return 1;
  if (!SelectAddress(device, length, address)) return 2;
  if (!SendCommand(device, length, kCommandGroup, value, 0x01, kWriteCommand)) return 3;
  return 0;
}

int ReadDeviceRegister(HANDLE device, WORD address, BYTE* value) {
  const DWORD length = GetOutputReportLength(device);
  if (length == 0) return 1;
  if (!SelectAddress(device, length, address)) return 2;
  const DWORD inputLength = GetInputReportLength(device);
  if (inputLength == 0) return 3;
  std::vector<BYTE> report;
  if (!ReceiveReport(device, inputLength, &report) || inputLength < 3) return 4;
  *value = report[2];
  return 0;
}

int WriteGpioPins(HANDLE device, const BYTE levels[kGpioPinCount]) {
  const DWORD length = GetOutputReportLength(device);
  if (length == 0) return 1;
  if (length <= 4) return 2;
  BYTE low = 0;
  for (int pin = 0; pin < 8; ++pin) low |= static_cast<BYTE>((levels[pin] & 1) << pin);
  const BYTE high = static_cast<BYTE>(kGpioWriteCommand | (levels[8] & 1) | (levels[9] & 1) << 1);
  return SendCommand(device, length, kCommandGroup, low, 0xFF, high) ? 0 : 3;
}

int ReadGpioPins(HANDLE device, BYTE levels[kGpioPinCount]) {
  const DWORD length = GetOutputReportLength(device);
  if (length == 0) return 1;
  if (length <= 4) return 2;
  if (!SendCommand(device, length, kCommandGroup, 0, 0, kGpioReadCommand)) return 3;
  const DWORD inputLength = GetInputReportLength(device);
  if (inputLength == 0) return 4;
  if (inputLength <= 4) return 5;
  std::vector<BYTE> report;
  if (!ReceiveReport(device, inputLength, &report)) return 6;
  for (int pin = 0; pin < 8; ++pin) levels[pin] = (report[2] >> pin) & 1;
  levels[8] = report[3] & 1;
  levels[9] = (report[3] >> 1) & 1;
  return 0;
}

int ClearCommandReport(HANDLE device) {
  const DWORD length = GetOutputReportLength(device);
  if (length == 0) return 1;
  return SendCommand(device, length, 0, 0, 0, 0) ? 0 : 2;
}

}  // namespace panel
