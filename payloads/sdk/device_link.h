// The library's road to a device: one HID interface handle kept open between
// calls (the panel sends some settings every 20 ms), the library's own
// commands over it (devicewire/vendor_messages.h), and register access with
// the chip's register commands (devicewire/register_reports.h). A handle that
// stops working is reopened once per call, so a device that was unplugged
// and plugged again is found again.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

#include "devicewire/vendor_messages.h"
#include "platform/win_types.h"

namespace dllkv {

using devicewire::VendorCommand;
using devicewire::VendorStatus;

class DeviceLink {
 public:
  DeviceLink() = default;
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // Targets the device with these IDs and opens its HID interface:
  // DLLKV_OK, or DLLKV_ERROR_NO_DEVICE (the target is kept for later calls).
  int Open(WORD vendorId, WORD productId);
  void Close();
  bool HasTarget() const { return targeted_; }
  WORD VendorId() const { return vendorId_; }
  WORD ProductId() const { return productId_; }

  // Sends `command` with `payload` and fills `answer` with the first bytes of
  // the device's answer. DLLKV_OK when the device carried it out;
  // DLLKV_ERROR_REFUSED with `*status` naming why; DLLKV_ERROR_TRANSFER,
  // DLLKV_ERROR_NO_DEVICE.
  int Exchange(VendorCommand command, std::span<const uint8_t> payload, std::span<uint8_t> answer = {},
               VendorStatus* status = nullptr);
  int WriteRegister(WORD address, BYTE value);
  int ReadRegister(WORD address, BYTE* value);

 private:
  enum class Attempt { Done, Failed, Refused };
  // Runs one attempt on the open handle, then once more on a reopened one.
  template <typename Operation>
  int WithRetry(Operation operation);
  bool Reopen();
  Attempt SendMessage(VendorCommand command, std::span<const uint8_t> payload, std::span<uint8_t> answer,
                      VendorStatus* status);
  // Answer chunk `chunk` of `command`, its bytes in `report`; nullopt when
  // the device did not show it.
  std::optional<devicewire::VendorReport> ReadChunk(VendorCommand command, uint8_t chunk,
                                                    devicewire::Report* report);
  bool Send(devicewire::Report report);
  bool Receive(devicewire::Report* report);

  bool targeted_ = false;
  WORD vendorId_ = 0;
  WORD productId_ = 0;
  HANDLE handle_ = nullptr;
  DWORD reportLength_ = 0;
};

// Every exchange of the process runs under this lock: calls come from the
// main thread, the lighting thread and the button scan at once, and a
// command's chunks must not interleave.
std::mutex& LinkMutex();

// The device SetActive_Device chose; the target of every function without a
// device argument and of device index 0.
DeviceLink& ActiveDevice();

}  // namespace dllkv
