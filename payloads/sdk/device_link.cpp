#include "payloads/sdk/device_link.h"

#include <algorithm>
#include <vector>

#include "panel/core/direct_device.h"
#include "payloads/sdk/dllkv_sdk.h"
#include "platform/hid.h"
#include "platform/sync.h"

namespace dllkv {

int DeviceLink::Open(WORD vendorId, WORD productId) {
  Close();
  targeted_ = true;
  vendorId_ = vendorId;
  productId_ = productId;
  return Reopen() ? DLLKV_OK : DLLKV_ERROR_NO_DEVICE;
}

void DeviceLink::Close() {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
  reportLength_ = 0;
}

bool DeviceLink::Reopen() {
  Close();
  if (!targeted_) return false;
  handle_ = panel::OpenHidDevice(vendorId_, productId_);
  if (!handle_) return false;
  reportLength_ = panel::GetOutputReportLength(handle_);
  return true;
}

template <typename Operation>
int DeviceLink::WithRetry(Operation operation) {
  if (!targeted_) return DLLKV_ERROR_NO_DEVICE;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!handle_ && !Reopen()) return DLLKV_ERROR_NO_DEVICE;
    const Attempt result = operation();
    if (result == Attempt::Done) return DLLKV_OK;
    if (result == Attempt::Refused) return DLLKV_ERROR_REFUSED;
    Close();
  }
  return DLLKV_ERROR_TRANSFER;
}

int DeviceLink::Exchange(VendorCommand command, std::span<const uint8_t> payload, std::span<uint8_t> answer,
                         VendorStatus* status) {
  VendorStatus ignored;
  VendorStatus* reported = status ? status : &ignored;
  if (payload.size() > 0xFFFF) return DLLKV_ERROR_INVALID_PARAMETER;
  return WithRetry([&] { return SendMessage(command, payload, answer, reported); });
}

DeviceLink::Attempt DeviceLink::SendMessage(VendorCommand command, std::span<const uint8_t> payload,
                                            std::span<uint8_t> answer, VendorStatus* status) {
  if (reportLength_ < kMinimumReportBytes) return Attempt::Failed;
  std::vector<uint8_t> message{static_cast<uint8_t>(payload.size() & 0xFF),
                               static_cast<uint8_t>(payload.size() >> 8)};
  message.insert(message.end(), payload.begin(), payload.end());
  const size_t chunkBytes = reportLength_ - kVendorHeaderBytes;
  std::vector<uint8_t> report(reportLength_);
  for (size_t offset = 0, chunk = 0; offset < message.size(); offset += chunkBytes, ++chunk) {
    std::fill(report.begin(), report.end(), 0);
    report[1] = kVendorGroup;
    report[2] = static_cast<uint8_t>(command);
    report[3] = static_cast<uint8_t>(chunk);
    const size_t count = std::min(chunkBytes, message.size() - offset);
    std::copy_n(message.begin() + static_cast<ptrdiff_t>(offset), count, report.begin() + kVendorHeaderBytes);
    if (!HidD_SetOutputReport(handle_, report.data(), reportLength_)) return Attempt::Failed;
  }
  for (size_t offset = 0, chunk = 0; chunk == 0 || offset < answer.size(); offset += chunkBytes, ++chunk) {
    if (chunk > 0xFF || !ReadChunk(command, static_cast<uint8_t>(chunk), report)) return Attempt::Failed;
    *status = static_cast<VendorStatus>(report[4]);
    if (*status != VendorStatus::Done) return Attempt::Refused;
    const size_t count = offset < answer.size() ? std::min(chunkBytes, answer.size() - offset) : 0;
    std::copy_n(report.begin() + kVendorHeaderBytes, count, answer.begin() + static_cast<ptrdiff_t>(offset));
  }
  return Attempt::Done;
}

bool DeviceLink::ReadChunk(VendorCommand command, uint8_t chunk, std::span<uint8_t> report) {
  if (chunk > 0) {
    std::fill(report.begin(), report.end(), 0);
    report[1] = kVendorGroup;
    report[2] = static_cast<uint8_t>(VendorCommand::FetchChunk);
    report[3] = chunk;
    if (!HidD_SetOutputReport(handle_, report.data(), reportLength_)) return false;
  }
  if (!HidD_GetInputReport(handle_, report.data(), reportLength_)) return false;
  return report[1] == kVendorGroup && report[2] == static_cast<uint8_t>(command) && report[3] == chunk;
}

int DeviceLink::WriteRegister(WORD address, BYTE value) {
  return WithRetry([&] {
    const bool done = panel::WriteDeviceRegister(handle_, address, value) == 0;
    return done && panel::ClearCommandReport(handle_) == 0 ? Attempt::Done : Attempt::Failed;
  });
}

int DeviceLink::ReadRegister(WORD address, BYTE* value) {
  return WithRetry([&] {
    const bool done = panel::ReadDeviceRegister(handle_, address, value) == 0;
    return done && panel::ClearCommandReport(handle_) == 0 ? Attempt::Done : Attempt::Failed;
  });
}

std::mutex& LinkMutex() {
  static std::mutex mutex;
  return mutex;
}

DeviceLink& ActiveDevice() {
  // Never destroyed: closing a handle at unload would need the machine
  // connection, which may be gone by then; the machine drops the process's
  // handles when it ends.
  static DeviceLink* link = new DeviceLink;
  return *link;
}

}  // namespace dllkv
