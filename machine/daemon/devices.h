// The machine's device stack: what is plugged in (a headset is a USB
// composite device with an audio function and a HID function, beside a
// keyboard, a mouse, a webcam microphone and another vendor's HID device),
// the device nodes Windows would make of it, which are started, and the
// chips behind the headsets. Device nodes of unplugged devices stay as
// phantoms, as Windows keeps them.
//
// What must outlive the daemon is kept in the machine: the registry
// properties under SYSTEM\CurrentControlSet\Enum\<instance id>, the list of
// known devices in devices/devices.txt (first made from machine.ini's
// PluggedAtBoot), each headset's chip in devices/<serial>.chip and its
// EEPROM in devices/<serial>.eeprom.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/chip/chip.h"

namespace kvdaemon {

struct State;

enum class DeviceKind { Headset, Keyboard, Mouse, Webcam, OtherHid };

// The interface classes the programs look for.
inline constexpr char kAudioInterfaceClass[] = "{6994AD04-93EF-11D0-A3CC-00A0C9223196}";
inline constexpr char kHidInterfaceClass[] = "{4D1E55B2-F16F-11CF-88CB-001111000030}";

struct DeviceInterface {
  std::string classGuid;  // upper case, with braces
  std::string path;       // "\\?\HID#VID_7A3C&PID_721F&MI_03#8&…#{guid}"
};

struct HidFunction {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t version = 0x0100;
  uint16_t usagePage = 0xFF00;
  uint16_t usage = 0x0001;
  uint32_t inputLength = 0;
  uint32_t outputLength = 0;
  bool exclusive = false;  // keyboards and mice: Windows keeps them to itself
};

// What the KvFilt filter holds while it is loaded on an audio function.
struct FilterState {
  uint32_t effectMode = 0;
  uint32_t effectEnable = 0;
  uint32_t begun = 0;  // begin requests not yet ended
};

struct DeviceNode {
  std::string instanceId;  // "USB\VID_7A3C&PID_721F&MI_00\7&1A2B3C4D&0&0000"
  std::string setupClass;  // setup class GUID, upper case with braces
  std::string className;   // "MEDIA", "HIDClass", …
  std::string description;
  std::string service;
  std::vector<std::wstring> hardwareIds;
  std::vector<DeviceInterface> interfaces;
  std::optional<HidFunction> hid;
  bool audioFunction = false;  // where KvFilt attaches
  bool capture = false;        // has a microphone
  uint32_t devInst = 0;
  bool started = false;
  uint64_t generation = 0;  // changes at every start; handles of an earlier start are stale
  std::optional<FilterState> filter;
};

// Something plugged in, or once plugged.
struct PhysicalDevice {
  DeviceKind kind = DeviceKind::Headset;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::string serial;
  uint32_t reportLength = 65;  // the HID function's output and input report length
  bool plugged = true;
  std::vector<DeviceNode> nodes;
  std::unique_ptr<kvchip::Chip> chip;  // headsets only
};

// Test faults of `kvmachine device fault`.
struct DeviceFaults {
  bool refuseNextReport = false;
  bool unplugDuringNextExchange = false;
  bool restartNeedsReboot = false;
  bool repeatNextButtonReport = false;  // the next ENC button change is reported twice
};

// A window registered for device-interface notifications.
struct DeviceNotification {
  uint32_t window = 0;
  std::string classGuid;  // empty with allClasses
  bool allClasses = false;
};

// One arrival or removal as the notified window reads it.
struct DeviceChangeRecord {
  std::string classGuid;
  std::string name;
};

class DeviceTree {
 public:
  DeviceTree() = default;
  ~DeviceTree();  // keeps the chips in the machine
  DeviceTree(const DeviceTree&) = delete;
  DeviceTree& operator=(const DeviceTree&) = delete;

  std::vector<PhysicalDevice> devices;  // in plug order
  DeviceFaults faults;
  std::map<uint32_t, DeviceNotification> notifications;
  uint32_t nextNotification = 1;
  std::map<uint32_t, DeviceChangeRecord> changeRecords;  // by the lParam posted with them
  uint32_t nextChangeRecord = 1;
  uint32_t nextDevInst = 1;
  std::string machineRoot;  // set once loaded
  bool loaded = false;

  void SaveChips() const;
};

// Device names (instance ids, interface paths, GUIDs) are ASCII and compare without regard to case.
bool SameName(std::string_view a, std::string_view b);

// All expect `state.mutex` held.

// Loads the tree from the machine on first use and starts what is plugged.
DeviceTree& Devices(State& state);
// The node with `instanceId` (compared without regard to case), and its device.
DeviceNode* FindNode(State& state, const std::string& instanceId, PhysicalDevice** device = nullptr);
// The node whose interface has `path`, or whose filter device object is `path`.
DeviceNode* FindByInterfacePath(State& state, const std::string& path, PhysicalDevice** device);
DeviceNode* FindByFilterPath(State& state, const std::string& path, PhysicalDevice** device);

// Starting and stopping nodes: the filter driver loads, the audio side and
// the registered windows hear of it.
void StartNode(State& state, PhysicalDevice& device, DeviceNode& node);
void StopNode(State& state, PhysicalDevice& device, DeviceNode& node);
// Whether the node may run: present and enabled globally and in the current profile.
bool NodeEnabled(const PhysicalDevice& device, const DeviceNode& node);
// The machine restart: every node stops, and every one that may runs again.
void RestartAllDevices(State& state);

// `kvmachine plug`/`unplug`: 0 or a Windows error code.
uint32_t PlugDevice(State& state, uint16_t vendorId, uint16_t productId, const std::string& serial,
                    uint32_t reportLength);
uint32_t UnplugDevice(State& state, const std::string& serial);
// Writes devices/devices.txt.
void SaveDeviceList(State& state);

// The KvFilt device object of an audio function: "\\.\Class#UsbAudioExtension&VVVV&PPPP".
std::string FilterDevicePathOf(const PhysicalDevice& device);
// Loads KvFilt when the node's lower filters name it and the driver is installed.
void AttachFilterIfConfigured(State& state, const PhysicalDevice& device, DeviceNode& node);

// Posts WM_DEVICECHANGE to the windows registered for one of the node's interfaces.
void NotifyDeviceChange(State& state, const DeviceNode& node, bool arrival);

}  // namespace kvdaemon
