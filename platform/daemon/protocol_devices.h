// The requests of the device stack: device sets and properties, HID, named device objects and their
// control requests, the chip.
// protocol.h appends this list to its own; the payload conventions there apply.
#pragma once

// X(name): request kinds in wire order. Payloads (requests → replies):
#define KV_DAEMON_DEVICE_REQUESTS(X)
