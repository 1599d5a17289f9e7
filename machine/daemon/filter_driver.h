// KvFilt's control requests (devicewire/filter_requests.h) as the filter
// carries them out on the audio function it is loaded on.
#pragma once

#include <cstdint>
#include <string>

#include "machine/daemon/devices.h"

namespace kvdaemon {

// Runs one request; 0 with `output` filled (at most `outputCapacity` bytes),
// or a Windows error code.
uint32_t FilterControl(FilterState& filter, uint32_t code, const std::string& input, uint32_t outputCapacity,
                       std::string* output);

}  // namespace kvdaemon
