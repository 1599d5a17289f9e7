// What the device commands of kvmachine share: asking the daemon, with its
// failures turned into one line naming the command, and reading numbers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/daemon/client.h"

namespace kvmachine {

// Sends the request; a failure becomes one line naming the command. `reply`
// receives the reply's payload.
int Ask(const std::string& command, platform::daemon::Request kind, const platform::daemon::Writer& request,
        std::string* reply = nullptr);

// `text` as a number of `base` no greater than `limit`; base 16 also takes a "0x" prefix.
bool ParseNumber(const std::string& text, int base, uint32_t limit, uint32_t* out);

}  // namespace kvmachine
