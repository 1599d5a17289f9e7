#include "machine/daemon/filter_driver.h"

#include <cstring>

#include "devicewire/filter_requests.h"
#include "platform/devices.h"

namespace kvdaemon {
namespace {

// The request's input as `Layout`, when it is long enough to hold one.
template <typename Layout>
bool ReadInput(const std::string& input, Layout* layout) {
  if (input.size() < sizeof(Layout)) return false;
  std::memcpy(layout, input.data(), sizeof(Layout));
  return true;
}

}  // namespace

uint32_t FilterControl(FilterState& filter, uint32_t code, const std::string& input, uint32_t outputCapacity,
                       std::string* output) {
  output->clear();
  switch (code) {
    case devicewire::kFilterBeginRequest:
    case devicewire::kFilterEndRequest: {
      devicewire::FilterWords words;
      if (!ReadInput(input, &words) || outputCapacity < sizeof(words)) return ERROR_INSUFFICIENT_BUFFER;
      if (!devicewire::IsTaggedRequest(words)) return ERROR_INVALID_PARAMETER;
      if (code == devicewire::kFilterBeginRequest) {
        ++filter.begun;
      } else if (filter.begun > 0) {
        --filter.begun;
      }
      words.second = filter.begun;
      output->assign(reinterpret_cast<const char*>(&words), sizeof(words));
      return ERROR_SUCCESS;
    }
    case devicewire::kFilterSetEffectMode:
    case devicewire::kFilterSetEffectEnable: {
      devicewire::FilterValue value = 0;
      if (!ReadInput(input, &value)) return ERROR_INSUFFICIENT_BUFFER;
      if (code == devicewire::kFilterSetEffectEnable && value > 1) return ERROR_INVALID_PARAMETER;
      (code == devicewire::kFilterSetEffectMode ? filter.effectMode : filter.effectEnable) = value;
      return ERROR_SUCCESS;
    }
    default:
      return ERROR_INVALID_FUNCTION;
  }
}

}  // namespace kvdaemon
