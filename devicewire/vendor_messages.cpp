#include "devicewire/vendor_messages.h"

#include <algorithm>

namespace devicewire {
namespace {

constexpr size_t kCommandByte = 2;
constexpr size_t kChunkByte = 3;
constexpr size_t kStatusByte = 4;
constexpr size_t kMessageLengthBytes = 2;
constexpr uint8_t kButtonReportId = 0x01;

Report Header(size_t length, uint8_t command, uint8_t chunk) {
  Report report(length, 0);
  report[kGroupByte] = kVendorGroup;
  report[kCommandByte] = command;
  report[kChunkByte] = chunk;
  return report;
}

}  // namespace

ButtonReport MakeButtonReport(uint16_t levels, bool pressed) {
  return {0, kButtonReportId, static_cast<uint8_t>(levels & 0xFF), static_cast<uint8_t>(levels >> 8),
          static_cast<uint8_t>(pressed ? 1 : 0)};
}

std::vector<Report> VendorCommandReports(size_t length, uint8_t command, std::span<const uint8_t> payload) {
  std::vector<uint8_t> message{static_cast<uint8_t>(payload.size() & 0xFF),
                               static_cast<uint8_t>(payload.size() >> 8)};
  message.insert(message.end(), payload.begin(), payload.end());
  const size_t chunkBytes = VendorChunkBytes(length);
  std::vector<Report> reports;
  for (size_t offset = 0; offset < message.size(); offset += chunkBytes) {
    Report report = Header(length, command, static_cast<uint8_t>(reports.size()));
    const size_t count = std::min(chunkBytes, message.size() - offset);
    std::copy_n(message.begin() + static_cast<ptrdiff_t>(offset), count, report.begin() + kVendorHeaderBytes);
    reports.push_back(std::move(report));
  }
  return reports;
}

Report FetchChunkReport(size_t length, uint8_t chunk) {
  return Header(length, static_cast<uint8_t>(VendorCommand::FetchChunk), chunk);
}

Report VendorAnswerReport(size_t length, uint8_t command, uint8_t chunk, VendorStatus status,
                          std::span<const uint8_t> answer) {
  Report report = Header(length, command, chunk);
  report[kStatusByte] = static_cast<uint8_t>(status);
  const size_t chunkBytes = VendorChunkBytes(length);
  const size_t offset = chunk * chunkBytes;
  if (offset < answer.size()) {
    const size_t count = std::min(chunkBytes, answer.size() - offset);
    std::copy_n(answer.begin() + static_cast<ptrdiff_t>(offset), count, report.begin() + kVendorHeaderBytes);
  }
  return report;
}

std::optional<VendorReport> ReadVendorReport(std::span<const uint8_t> report) {
  if (report.size() < kMinimumVendorReportBytes || report[kGroupByte] != kVendorGroup) return std::nullopt;
  return VendorReport{report[kCommandByte], report[kChunkByte], report[kStatusByte],
                      report.subspan(kVendorHeaderBytes)};
}

std::optional<std::span<const uint8_t>> MessagePayload(std::span<const uint8_t> message) {
  if (message.size() < kMessageLengthBytes) return std::nullopt;
  const size_t length = message[0] | message[1] << 8;
  if (message.size() < kMessageLengthBytes + length) return std::nullopt;
  return message.subspan(kMessageLengthBytes, length);
}

}  // namespace devicewire
