// Sending the SDK library's commands to a chip model as the library does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machine/chip/chip.h"

namespace test {

using devicewire::VendorCommand;
using devicewire::VendorStatus;
using kvchip::Channel;
using kvchip::Chip;
using kvchip::Report;

inline Report VendorReport(size_t length, uint8_t command, uint8_t chunk,
                           const std::vector<uint8_t>& data = {}) {
  Report report(length, 0);
  report[1] = devicewire::kVendorGroup;
  report[2] = command;
  report[3] = chunk;
  std::copy_n(data.begin(), std::min(data.size(), length - 5), report.begin() + 5);
  return report;
}

// Sends `payload` as the library does, in reports of `length` bytes, and
// collects `answerBytes` of the answer; returns the status.
inline VendorStatus Exchange(Chip& chip, Channel& channel, VendorCommand command,
                             const std::vector<uint8_t>& payload, size_t length,
                             std::vector<uint8_t>* answer = nullptr, size_t answerBytes = 0) {
  std::vector<uint8_t> message{static_cast<uint8_t>(payload.size() & 0xFF),
                               static_cast<uint8_t>(payload.size() >> 8)};
  message.insert(message.end(), payload.begin(), payload.end());
  const size_t chunkBytes = length - 5;
  for (size_t offset = 0, chunk = 0; offset < message.size(); offset += chunkBytes, ++chunk) {
    const std::vector<uint8_t> data(
        message.begin() + static_cast<long>(offset),
        message.begin() + static_cast<long>(std::min(message.size(), offset + chunkBytes)));
    chip.OutputReport(channel,
                      VendorReport(length, static_cast<uint8_t>(command), static_cast<uint8_t>(chunk), data));
  }
  Report report = channel.InputReport(length);
  EXPECT_EQ(report[2], static_cast<uint8_t>(command));
  const auto status = static_cast<VendorStatus>(report[4]);
  for (size_t chunk = 0; answer && answer->size() < answerBytes; ++chunk) {
    if (chunk > 0) {
      chip.OutputReport(channel, VendorReport(length, static_cast<uint8_t>(VendorCommand::FetchChunk),
                                              static_cast<uint8_t>(chunk)));
      report = channel.InputReport(length);
      EXPECT_EQ(report[3], chunk);
    }
    answer->insert(answer->end(), report.begin() + 5, report.end());
  }
  if (answer) answer->resize(answerBytes);
  return status;
}

}  // namespace test
