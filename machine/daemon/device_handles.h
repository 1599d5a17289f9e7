// Handles on devices (devices_io.cpp): the object's name says what was
// opened, a HID interface or KvFilt's device object, on which node and in
// which of its starts, so a handle from before a restart is told apart.
#pragma once

#include <string>

#include "machine/daemon/devices.h"
#include "platform/daemon/protocol.h"

namespace kvdaemon {

inline constexpr char kHidHandle[] = "hid";
inline constexpr char kFilterHandle[] = "filter";

// "kind\ninstance id\ngeneration" for a handle opened on `node` now.
std::string DeviceHandleName(const char* kind, const DeviceNode& node);
// The same for the start `generation` of the node `instanceId`, which may be over.
std::string DeviceHandleName(const char* kind, const std::string& instanceId, uint64_t generation);

// A HID interface's facts in a DeviceSet reply (protocol_devices.h); the node has a HID function.
void WriteHidFacts(platform::daemon::Writer& list, const DeviceNode& node);

}  // namespace kvdaemon
