#include "devicewire/register_reports.h"

#include <algorithm>

namespace devicewire {
namespace {

constexpr size_t kCommandByte = 4;
constexpr uint8_t kHighPinsMask = 0x03;
constexpr uint16_t kLowPinsMask = 0xFF;

uint8_t At(std::span<const uint8_t> report, size_t index) {
  return index < report.size() ? report[index] : 0;
}

Report Command(size_t length, uint8_t byte2, uint8_t byte3, uint8_t byte4) {
  Report report(std::max(length, kRegisterCommandBytes), 0);
  report[kGroupByte] = kRegisterGroup;
  report[2] = byte2;
  report[3] = byte3;
  report[kCommandByte] = byte4;
  report.resize(length);
  return report;
}

uint8_t Code(RegisterCommand command) { return static_cast<uint8_t>(command); }

}  // namespace

Report AddressReport(size_t length, uint16_t address) {
  return Command(length, static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(address >> 8),
                 Code(RegisterCommand::Address));
}

Report WriteDataReport(size_t length, uint8_t value) {
  return Command(length, value, 0x01, Code(RegisterCommand::WriteData));
}

Report GpioWriteReport(size_t length, uint16_t levels) {
  return Command(length, static_cast<uint8_t>(levels & kLowPinsMask), 0xFF,
                 static_cast<uint8_t>(Code(RegisterCommand::GpioWrite) | ((levels >> 8) & kHighPinsMask)));
}

Report GpioReadReport(size_t length) { return Command(length, 0, 0, Code(RegisterCommand::GpioRead)); }

Report ClearReport(size_t length) { return Report(length, 0); }

bool IsClearReport(std::span<const uint8_t> report) {
  const auto head = report.first(std::min(report.size(), kRegisterCommandBytes));
  return std::all_of(head.begin(), head.end(), [](uint8_t byte) { return byte == 0; });
}

std::optional<RegisterRequest> ReadRegisterRequest(std::span<const uint8_t> report) {
  if (At(report, kGroupByte) != kRegisterGroup || report.size() <= kCommandByte) return std::nullopt;
  uint8_t command = report[kCommandByte];
  RegisterRequest request;
  if (command == Code(RegisterCommand::Address)) {
    request.address = static_cast<uint16_t>(report[2] | report[3] << 8);
  } else if (command == Code(RegisterCommand::WriteData)) {
    request.value = report[2];
  } else if ((command & ~kHighPinsMask) == Code(RegisterCommand::GpioWrite)) {
    request.levels = static_cast<uint16_t>(report[2] | (command & kHighPinsMask) << 8);
    command = Code(RegisterCommand::GpioWrite);
  } else if (command != Code(RegisterCommand::GpioRead)) {
    return std::nullopt;
  }
  request.command = static_cast<RegisterCommand>(command);
  return request;
}

Report RegisterAnswer(uint8_t value) { return Report{0, kRegisterGroup, value, 0}; }

Report GpioAnswer(uint16_t levels) {
  return Report{0, kRegisterGroup, static_cast<uint8_t>(levels & kLowPinsMask),
                static_cast<uint8_t>(levels >> 8)};
}

uint16_t GpioLevelsOf(std::span<const uint8_t> answer) {
  return static_cast<uint16_t>(At(answer, kAnswerValueByte) | (At(answer, 3) & kHighPinsMask) << 8);
}

}  // namespace devicewire
