// Handles on devices (devices_io.cpp): the object's name says what was
// opened, a HID interface or KvFilt's device object, on which node and in
// which of its starts, so a handle from before a restart is told apart.
#pragma once

#include <string>

#include "machine/daemon/devices.h"

namespace kvdaemon {

inline constexpr char kHidHandle[] = "hid";
inline constexpr char kFilterHandle[] = "filter";

// "kind\ninstance id\ngeneration" for a handle opened on `node` now.
std::string DeviceHandleName(const char* kind, const DeviceNode& node);

}  // namespace kvdaemon
