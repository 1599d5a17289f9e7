#include "machine/daemon/filter_driver.h"

#include <cstring>

#include "platform/devices.h"

namespace kvdaemon {
namespace {

constexpr uint32_t kBeginRequest = 0x00223190;
constexpr uint32_t kEndRequest = 0x00223028;
constexpr uint32_t kSetEffectMode = 0x08232008;
constexpr uint32_t kSetEffectEnable = 0x08232000;
constexpr uint16_t kRequestTag = 1;

uint32_t Word(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof(value));
  return value;
}

std::string Words(uint32_t first, uint32_t second) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &first, 4);
  std::memcpy(bytes.data() + 4, &second, 4);
  return bytes;
}

}  // namespace

uint32_t FilterControl(FilterState& filter, uint32_t code, const std::string& input, uint32_t outputCapacity,
                       std::string* output) {
  output->clear();
  switch (code) {
    case kBeginRequest:
    case kEndRequest: {
      if (input.size() < 8 || outputCapacity < 8) return ERROR_INSUFFICIENT_BUFFER;
      const uint32_t first = Word(input, 0);
      if ((first & 0xFFFF) != kRequestTag) return ERROR_INVALID_PARAMETER;
      if (code == kBeginRequest) {
        ++filter.begun;
      } else if (filter.begun > 0) {
        --filter.begun;
      }
      *output = Words(first, filter.begun);
      return ERROR_SUCCESS;
    }
    case kSetEffectMode:
    case kSetEffectEnable: {
      if (input.size() < 4) return ERROR_INSUFFICIENT_BUFFER;
      const uint32_t value = Word(input, 0);
      if (code == kSetEffectEnable && value > 1) return ERROR_INVALID_PARAMETER;
      (code == kSetEffectMode ? filter.effectMode : filter.effectEnable) = value;
      return ERROR_SUCCESS;
    }
    default:
      return ERROR_INVALID_FUNCTION;
  }
}

}  // namespace kvdaemon
