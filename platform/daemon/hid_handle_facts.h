// What the client knows about its open HID handles: the attributes and
// capabilities the daemon sent with each open. They stand until a device of
// the machine stops (device_stops.h); then the daemon is asked again, and it
// answers for a handle whose device went away as Windows does.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/hid.h"

namespace platform::daemon {

struct HidHandleFacts {
  HIDD_ATTRIBUTES attributes{};
  HIDP_CAPS caps{};
};

void RememberHidHandle(uint32_t handle, const HidHandleFacts& facts);
// The facts while no device has stopped since they were learned.
std::optional<HidHandleFacts> KnownHidHandle(uint32_t handle);
// Forgets the handle; true when it is an open HID handle of the connected
// daemon, which a close then cannot fail on.
bool ForgetHidHandle(uint32_t handle);

}  // namespace platform::daemon
