// What the client knows about HID interfaces and its open HID handles.
//
// A device set of the HID class brings each interface's attributes and
// capabilities; the open of a HID handle brings them too. They stand until a
// device of the machine stops (device_stops.h); then the daemon is asked
// again, and it answers for a handle whose device went away as Windows does.
//
// While an interface's facts stand, its device is still in the start the set
// saw, so opening it cannot fail for want of a device: CreateFileW then hands
// out a handle of its own choosing and tells the daemon only when the handle
// is first used (HidOpenKnown). The panel opens every HID interface for each
// register write and closes all but one unused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/daemon/device_stops.h"
#include "platform/daemon/protocol.h"
#include "platform/hid.h"

namespace platform::daemon {

struct HidHandleFacts {
  HIDD_ATTRIBUTES attributes{};
  HIDP_CAPS caps{};
};

struct HidInterfaceFacts {
  HidHandleFacts facts;
  uint64_t generation = 0;  // the node's start the set saw
  bool exclusive = false;   // opening it to read or write is denied
};

// The wire forms of protocol_devices.h: the HidAttributes and HidCaps
// replies, and a DeviceSet reply's HID facts.
void ReadHidAttributes(Reader& reader, HIDD_ATTRIBUTES* attributes);
void ReadHidCaps(Reader& reader, HIDP_CAPS* caps);
HidInterfaceFacts ReadHidInterfaceFacts(Reader& reader);

// Keeps what a device set taken at `learned` (the stamp read before asking)
// said about the interface at `path`.
void RememberHidInterface(const std::wstring& path, const HidInterfaceFacts& facts,
                          std::optional<DeviceStopsStamp> learned);
// The interface's facts while no device has stopped since they were learned.
std::optional<HidInterfaceFacts> KnownHidInterface(const std::wstring& path);

// A handle on a known interface that the daemon does not hold yet.
uint32_t AddUnopenedHidHandle(const std::wstring& path, const HidInterfaceFacts& interface, uint32_t access);

void RememberHidHandle(uint32_t handle, const HidHandleFacts& facts);
// The facts while no device has stopped since they were learned.
std::optional<HidHandleFacts> KnownHidHandle(uint32_t handle);

// The daemon's number of `handle`, first opening it there when it is an
// unopened HID handle (under another number when another copy of this
// client in the process holds that one); the handle's own number when that
// open fails.
uint32_t DaemonHandle(HANDLE handle);

enum class HidClose {
  NotHid,      // not an open HID handle of the connected daemon: ask the daemon
  Unopened,    // the daemon never held it: nothing to tell
  CannotFail,  // the daemon holds it and its close cannot fail: need not wait for an answer
};
// Forgets the handle and says how its close goes, and the daemon's number
// for it in `daemonNumber`.
HidClose ForgetHidHandle(uint32_t handle, uint32_t* daemonNumber);

}  // namespace platform::daemon
