#include "payloads/sdk/device_link.h"

#include <algorithm>

#include "devicewire/register_reports.h"
#include "payloads/sdk/dllkv_sdk.h"
#include "payloads/sdk/hid_interface.h"
#include "platform/hid.h"
#include "platform/sync.h"

namespace dllkv {

using devicewire::Report;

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
  handle_ = OpenHidInterface(vendorId_, productId_, &reportLength_);
  return handle_ != nullptr;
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
  if (reportLength_ < devicewire::kMinimumVendorReportBytes) return Attempt::Failed;
  for (Report& report :
       devicewire::VendorCommandReports(reportLength_, static_cast<uint8_t>(command), payload))
    if (!Send(std::move(report))) return Attempt::Failed;
  const size_t chunkBytes = devicewire::VendorChunkBytes(reportLength_);
  Report report;
  for (size_t offset = 0, chunk = 0; chunk == 0 || offset < answer.size(); offset += chunkBytes, ++chunk) {
    const auto shown =
        chunk <= 0xFF ? ReadChunk(command, static_cast<uint8_t>(chunk), &report) : std::nullopt;
    if (!shown) return Attempt::Failed;
    *status = static_cast<VendorStatus>(shown->status);
    if (*status != VendorStatus::Done) return Attempt::Refused;
    const size_t count = offset < answer.size() ? std::min(chunkBytes, answer.size() - offset) : 0;
    std::copy_n(shown->bytes.begin(), count, answer.begin() + static_cast<ptrdiff_t>(offset));
  }
  return Attempt::Done;
}

std::optional<devicewire::VendorReport> DeviceLink::ReadChunk(VendorCommand command, uint8_t chunk,
                                                              Report* report) {
  if (chunk > 0 && !Send(devicewire::FetchChunkReport(reportLength_, chunk))) return std::nullopt;
  if (!Receive(report)) return std::nullopt;
  const auto shown = devicewire::ReadVendorReport(*report);
  if (!shown || shown->command != static_cast<uint8_t>(command) || shown->chunk != chunk) return std::nullopt;
  return shown;
}

int DeviceLink::WriteRegister(WORD address, BYTE value) {
  return WithRetry([&] {
    const bool done = Send(devicewire::AddressReport(reportLength_, address)) &&
                      Send(devicewire::WriteDataReport(reportLength_, value)) &&
                      Send(devicewire::ClearReport(reportLength_));
    return done ? Attempt::Done : Attempt::Failed;
  });
}

int DeviceLink::ReadRegister(WORD address, BYTE* value) {
  return WithRetry([&] {
    Report answer;
    if (reportLength_ <= devicewire::kAnswerValueByte ||
        !Send(devicewire::AddressReport(reportLength_, address)) || !Receive(&answer) ||
        !Send(devicewire::ClearReport(reportLength_)))
      return Attempt::Failed;
    *value = answer[devicewire::kAnswerValueByte];
    return Attempt::Done;
  });
}

// Input reports are as long as output reports on the headset's interface.
bool DeviceLink::Send(Report report) { return HidD_SetOutputReport(handle_, report.data(), reportLength_); }

bool DeviceLink::Receive(Report* report) {
  report->assign(reportLength_, 0);
  return HidD_GetInputReport(handle_, report->data(), reportLength_);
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
