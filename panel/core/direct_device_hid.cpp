// The chip's registers and GPIO pins over the device's HID interface, in
// the register commands of devicewire/register_reports.h.
#include <memory>
#include <vector>

#include "devicewire/register_reports.h"
#include "panel/core/direct_device.h"
#include "platform/deviceio.h"
#include "platform/devices.h"
#include "platform/hid.h"

namespace panel {
namespace {

HIDP_CAPS Capabilities(HANDLE device) {
  HIDP_CAPS caps{};
  PHIDP_PREPARSED_DATA data = nullptr;
  if (!HidD_GetPreparsedData(device, &data)) return caps;
  if (HidP_GetCaps(data, &caps) != HIDP_STATUS_SUCCESS) caps = HIDP_CAPS{};
  HidD_FreePreparsedData(data);
  return caps;
}

bool Send(HANDLE device, devicewire::Report report) {
  return HidD_SetOutputReport(device, report.data(), static_cast<ULONG>(report.size()));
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
  if (!Send(device, devicewire::AddressReport(length, address))) return 2;
  if (!Send(device, devicewire::WriteDataReport(length, value))) return 3;
  return 0;
}

int ReadDeviceRegister(HANDLE device, WORD address, BYTE* value) {
  const DWORD length = GetOutputReportLength(device);
  if (length == 0) return 1;
  if (!Send(device, devicewire::AddressReport(length, address))) return 2;
  const DWORD inputLength = GetInputReportLength(device);
  if (inputLength == 0) return 3;
  std::vector<BYTE> report;
  if (!ReceiveReport(device, inputLength, &report) || inputLength <= devicewire::kAnswerValueByte) return 4;
  *value = report[devicewire::kAnswerValueByte];
  return 0;
}

int WriteGpioPins(HANDLE device, const BYTE levels[kGpioPinCount]) {
  const DWORD length = GetOutputReportLength(device);
  if (length == 0) return 1;
  if (length < devicewire::kRegisterCommandBytes) return 2;
  uint16_t pins = 0;
  for (int pin = 0; pin < kGpioPinCount; ++pin) pins |= static_cast<uint16_t>((levels[pin] & 1) << pin);
  return Send(device, devicewire::GpioWriteReport(length, pins)) ? 0 : 3;
}

int ReadGpioPins(HANDLE device, BYTE levels[kGpioPinCount]) {
  const DWORD length = GetOutputReportLength(device);
  if (length == 0) return 1;
  if (length < devicewire::kRegisterCommandBytes) return 2;
  if (!Send(device, devicewire::GpioReadReport(length))) return 3;
  const DWORD inputLength = GetInputReportLength(device);
  if (inputLength == 0) return 4;
  if (inputLength < devicewire::kRegisterCommandBytes) return 5;
  std::vector<BYTE> report;
  if (!ReceiveReport(device, inputLength, &report)) return 6;
  const uint16_t pins = devicewire::GpioLevelsOf(report);
  for (int pin = 0; pin < kGpioPinCount; ++pin) levels[pin] = (pins >> pin) & 1;
  return 0;
}

int ClearCommandReport(HANDLE device) {
  const DWORD length = GetOutputReportLength(device);
  if (length == 0) return 1;
  return Send(device, devicewire::ClearReport(length)) ? 0 : 2;
}

}  // namespace panel
