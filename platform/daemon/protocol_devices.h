// The requests of the device stack: device sets and properties, HID, named device objects and their
// control requests, the chip.
// protocol.h appends this list to its own; the payload conventions there apply.
#pragma once

// X(name): request kinds in wire order. Payloads (requests → replies):
//   DeviceSet          u32 DIGCF flags, string class GUID ("" none) → u32 count, bytes: (string instance id,
//                      string setup class GUID, u32 devinst, u32 interface count + (string interface
//                      class GUID, string path, u32 1 and the interface's HID facts for a started HID
//                      function (else u32 0))) of each device, in the system's order. HID facts: i64
//                      generation of the node's start, u32 exclusive, then the HidAttributes and
//                      HidCaps replies
//   DeviceGetProperty  string instance id, u32 SPDRP code → u32 type, bytes data (strings as UTF-8 of
//                      every stored character, NULs included); ERROR_INVALID_DATA when not set
//   DeviceSetProperty  string instance id, u32 SPDRP code, u32 present (0 deletes), u32 type, bytes data
//   DevicePropertyChange string instance id, u32 DICS state change, u32 DICS_FLAG scope, u32 profile
//                      → u32 1 when a reboot is needed
//   DeviceOpen         string path ("\\?\…" interface or "\\.\…" device object), u32 access → u32 handle,
//                      u32 1 and the HidAttributes and HidCaps replies for a HID interface (else u32 0)
//   HidOpenKnown       u32 handle (the client's choice, >= kClientHidHandles), string path, i64 generation,
//                      u32 access → (nothing): opens the interface the client saw in a DeviceSet reply
//                      whose facts still held; a node gone or started anew since then gives a handle
//                      on which every request fails with ERROR_DEVICE_NOT_CONNECTED
//   HidAttributes      u32 handle → u32 vendor id, u32 product id, u32 version
//   HidCaps            u32 handle → u32 usage page, u32 usage, u32 input, u32 output, u32 feature length
//   HidSetOutputReport u32 handle, bytes report
//   HidGetInputReport  u32 handle, u32 length → bytes report
//   DeviceControl      u32 handle, u32 control code, bytes input, u32 output capacity → bytes output
//   RegisterDeviceNotify u32 window, string interface class GUID, u32 all classes → u32 id
//   UnregisterDeviceNotify u32 id
//   DeviceChangeRecord u32 record (the lParam of a posted WM_DEVICECHANGE) → string interface class
//                      GUID, string device path
//   MachinePlug        u32 vendor id, u32 product id, string serial, u32 report length
//   MachineUnplug      string serial ("" the first plugged headset)
//   MachineButton      string serial ("" likewise), u32 pressed
//   MachineDeviceDump  (nothing) → string text
//   MachineDeviceFault string fault ("refuse-report", "unplug-mid-exchange", "restart-needs-reboot",
//                      "repeat-button-report", "ignore-sdk eq-onoff|3d-onoff", "answer-after N")
//   MachineSetRegister string serial ("" likewise), u32 register address, u32 value
//   MachineSetEeprom   string serial ("" likewise), u32 I2C bus address, u32 first register, bytes values
//   MachineEqualizer   string serial ("" likewise) → u32 on, 5 × u32 band code
#define KV_DAEMON_DEVICE_REQUESTS(X) \
  X(DeviceSet)                       \
  X(DeviceGetProperty)               \
  X(DeviceSetProperty)               \
  X(DevicePropertyChange)            \
  X(DeviceOpen)                      \
  X(HidOpenKnown)                    \
  X(HidAttributes)                   \
  X(HidCaps)                         \
  X(HidSetOutputReport)              \
  X(HidGetInputReport)               \
  X(DeviceControl)                   \
  X(RegisterDeviceNotify)            \
  X(UnregisterDeviceNotify)          \
  X(DeviceChangeRecord)              \
  X(MachinePlug)                     \
  X(MachineUnplug)                   \
  X(MachineButton)                   \
  X(MachineDeviceDump)               \
  X(MachineDeviceFault)              \
  X(MachineSetRegister)              \
  X(MachineSetEeprom)                \
  X(MachineEqualizer)
