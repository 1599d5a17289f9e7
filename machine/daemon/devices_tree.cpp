// What is plugged into the machine and the device nodes made of it.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/text.h"
#include "devicewire/filter_requests.h"
#include "machine/daemon/devices_registry.h"
#include "machine/daemon/state.h"
#include "platform/devices.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

namespace kvdaemon {
namespace {

constexpr uint16_t kHeadsetVendor = 0x7A3C;
constexpr uint16_t kHeadsetProduct = 0x721F;
constexpr char kMediaClass[] = "{4D36E96C-E325-11CE-BFC1-08002BE10318}";
constexpr char kHidClass[] = "{745A17A0-74D3-11D0-B6FE-00A0C91EFB8B}";
constexpr char kUsbClass[] = "{36FC9E60-C465-11CF-8056-444553540000}";
constexpr char kKeyboardClass[] = "{4D36E96B-E325-11CE-BFC1-08002BE10318}";
constexpr char kMouseClass[] = "{4D36E96F-E325-11CE-BFC1-08002BE10318}";

constexpr const char* kKindNames[] = {"headset", "keyboard", "mouse", "webcam", "otherhid"};

std::string Hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof(text), "%04X", value);
  return text;
}

// The instance-id suffix Windows derives from the parent; here from the serial.
std::string InstanceSuffix(int level, const std::string& serial) {
  uint32_t hash = 2166136261u;
  for (const unsigned char c : serial) hash = (hash ^ c) * 16777619u;
  char text[32];
  std::snprintf(text, sizeof(text), "%d&%x&0&0000", level, hash);
  return text;
}

// "\\?\" + the instance id with '#' for '\' + "#" + the interface class.
std::string InterfacePath(const std::string& instanceId, const char* interfaceClass) {
  std::string path = "\\\\?\\" + instanceId + "#" + interfaceClass;
  for (size_t i = 4; i < path.size(); ++i)
    if (path[i] == '\\') path[i] = '#';
  for (size_t i = path.rfind('{'); i < path.size(); ++i) path[i] = static_cast<char>(std::tolower(path[i]));
  return path;
}

std::string VidPid(uint16_t vendorId, uint16_t productId) {
  return "VID_" + Hex4(vendorId) + "&PID_" + Hex4(productId);
}

DeviceNode Node(const std::string& instanceId, const char* setupClass, const char* className,
                const std::string& description, const char* service, std::vector<std::wstring> hardwareIds) {
  DeviceNode node;
  node.instanceId = instanceId;
  node.setupClass = setupClass;
  node.className = className;
  node.description = description;
  node.service = service;
  node.hardwareIds = std::move(hardwareIds);
  return node;
}

// A USB audio function: a headset's (interface 0) or the webcam's microphone (interface 2).
DeviceNode AudioFunction(const PhysicalDevice& device, const std::string& interface,
                         const std::string& description) {
  const std::string ids = "USB\\" + VidPid(device.vendorId, device.productId);
  const std::string instanceId = ids + "&MI_" + interface + "\\" + InstanceSuffix(7, device.serial);
  DeviceNode node =
      Node(instanceId, kMediaClass, "MEDIA", description, "usbaudio",
           {base::Utf8ToWide(ids + "&REV_0100&MI_" + interface), base::Utf8ToWide(ids + "&MI_" + interface)});
  node.interfaces.push_back(
      {kAudioInterfaceClass, InterfacePath(instanceId, kAudioInterfaceClass) + "\\global"});
  node.audioFunction = true;
  node.capture = true;
  return node;
}

DeviceNode HidNode(const PhysicalDevice& device, const std::string& interface, const char* setupClass,
                   const char* className, const std::string& description, HidFunction hid) {
  const std::string ids = "HID\\" + VidPid(device.vendorId, device.productId);
  const std::string suffix = interface.empty() ? "" : "&MI_" + interface;
  const std::string instanceId = ids + suffix + "\\" + InstanceSuffix(8, device.serial);
  DeviceNode node = Node(instanceId, setupClass, className, description, "HidUsb",
                         {base::Utf8ToWide(ids + "&REV_0100" + suffix), base::Utf8ToWide(ids + suffix)});
  node.interfaces.push_back({kHidInterfaceClass, InterfacePath(instanceId, kHidInterfaceClass)});
  hid.vendorId = device.vendorId;
  hid.productId = device.productId;
  node.hid = hid;
  return node;
}

void MakeNodes(PhysicalDevice& device) {
  const std::string ids = "USB\\" + VidPid(device.vendorId, device.productId);
  device.nodes.clear();
  switch (device.kind) {
    case DeviceKind::Headset: {
      device.nodes.push_back(Node(ids + "\\" + device.serial, kUsbClass, "USB", "USB Composite Device",
                                  "usbccgp", {base::Utf8ToWide(ids + "&REV_0100"), base::Utf8ToWide(ids)}));
      device.nodes.push_back(AudioFunction(device, "00", "USB Audio Device"));
      HidFunction hid;
      hid.inputLength = hid.outputLength = device.reportLength;
      device.nodes.push_back(HidNode(device, "03", kHidClass, "HIDClass", "USB Input Device", hid));
      break;
    }
    case DeviceKind::Webcam:
      device.nodes.push_back(AudioFunction(device, "02", "HD Webcam Microphone"));
      break;
    case DeviceKind::Keyboard:
      device.nodes.push_back(HidNode(device, "00", kKeyboardClass, "Keyboard", "HID Keyboard Device",
                                     {0, 0, 0x0110, 0x0001, 0x0006, 9, 2, true}));
      break;
    case DeviceKind::Mouse:
      device.nodes.push_back(HidNode(device, "", kMouseClass, "Mouse", "HID-compliant mouse",
                                     {0, 0, 0x0110, 0x0001, 0x0002, 5, 0, true}));
      break;
    case DeviceKind::OtherHid:
      device.nodes.push_back(HidNode(device, "03", kHidClass, "HIDClass", "USB Input Device",
                                     {0, 0, 0x0100, 0xFF00, 0x0001, 17, 17, false}));
      break;
  }
}

PhysicalDevice MakeDevice(DeviceKind kind, uint16_t vendorId, uint16_t productId, std::string serial,
                          uint32_t reportLength, bool plugged) {
  PhysicalDevice device;
  device.kind = kind;
  device.vendorId = vendorId;
  device.productId = productId;
  device.serial = std::move(serial);
  device.reportLength = reportLength;
  device.plugged = plugged;
  if (kind == DeviceKind::Headset) device.chip = std::make_unique<kvchip::Chip>();
  MakeNodes(device);
  return device;
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WriteFileAtomically(const fs::path& path, const std::string& bytes) {
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!(out << bytes)) return false;
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  return !error;
}

fs::path DevicesFolder(const std::string& machineRoot) { return fs::path(machineRoot) / "devices"; }

// A serial names the device's files in devices/, so it is one plain name.
bool ValidSerial(const std::string& serial) {
  return !serial.empty() && serial.size() <= 64 && serial != "." && serial != ".." &&
         serial.find_first_of(" \t\r\n\\/:#&") == std::string::npos;
}

void LoadChip(const std::string& machineRoot, PhysicalDevice& device) {
  if (machineRoot.empty()) return;  // a state hosted without a machine keeps nothing
  const fs::path folder = DevicesFolder(machineRoot);
  device.chip->RestoreState(ReadWholeFile(folder / (device.serial + ".chip")));
  device.chip->I2cEeprom().LoadImage(ReadWholeFile(folder / (device.serial + ".eeprom")));
}

// "SERIAL" is a headset of ours; "VVVV:PPPP:SERIAL" one with other IDs.
std::optional<PhysicalDevice> BootHeadset(const std::string& item) {
  unsigned vendorId = kHeadsetVendor, productId = kHeadsetProduct;
  std::string serial = item;
  if (std::count(item.begin(), item.end(), ':') == 2) {
    char rest[128] = {};
    if (std::sscanf(item.c_str(), "%4x:%4x:%127s", &vendorId, &productId, rest) != 3) return std::nullopt;
    serial = rest;
  }
  if (!ValidSerial(serial)) return std::nullopt;
  return MakeDevice(DeviceKind::Headset, static_cast<uint16_t>(vendorId), static_cast<uint16_t>(productId),
                    serial, 65, true);
}

std::vector<PhysicalDevice> StandardDevices() {
  std::vector<PhysicalDevice> devices;
  devices.push_back(MakeDevice(DeviceKind::Keyboard, 0x046D, 0xC31C, "KB0001", 0, true));
  devices.push_back(MakeDevice(DeviceKind::Mouse, 0x046D, 0xC077, "MS0001", 0, true));
  devices.push_back(MakeDevice(DeviceKind::Webcam, 0x046D, 0x0825, "CAM0001", 0, true));
  devices.push_back(MakeDevice(DeviceKind::OtherHid, 0x0D8C, 0x0012, "CM0001", 0, true));
  return devices;
}

std::vector<PhysicalDevice> LoadDeviceList(const std::string& machineRoot) {
  const fs::path list = DevicesFolder(machineRoot) / "devices.txt";
  std::vector<PhysicalDevice> devices;
  if (machineRoot.empty()) return StandardDevices();
  if (!fs::exists(list)) {
    devices = StandardDevices();
    std::string error;
    if (const auto machine = platform::LoadMachine(machineRoot, &error))
      for (const auto& item : machine->Spec().pluggedAtBoot)
        if (auto headset = BootHeadset(item)) devices.push_back(std::move(*headset));
    return devices;
  }
  std::istringstream in(ReadWholeFile(list));
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kindName, serial;
    unsigned vendorId = 0, productId = 0, reportLength = 0, plugged = 0;
    if (!(fields >> kindName >> std::hex >> vendorId >> productId >> serial >> std::dec >> reportLength >>
          plugged) ||
        vendorId > 0xFFFF || productId > 0xFFFF || !ValidSerial(serial) || reportLength > 1024)
      continue;
    for (size_t kind = 0; kind < std::size(kKindNames); ++kind)
      if (kindName == kKindNames[kind])
        devices.push_back(MakeDevice(static_cast<DeviceKind>(kind), static_cast<uint16_t>(vendorId),
                                     static_cast<uint16_t>(productId), serial, reportLength, plugged != 0));
  }
  return devices;
}

void Adopt(State& state, PhysicalDevice& device) {
  DeviceTree& tree = state.devices;
  for (DeviceNode& node : device.nodes) {
    node.devInst = tree.nextDevInst++;
    CreateNodeKey(node);
  }
  if (device.chip) LoadChip(tree.machineRoot, device);
}

}  // namespace

DeviceTree::~DeviceTree() { SaveChips(); }

void DeviceTree::SaveChips() const {
  if (!loaded || machineRoot.empty()) return;
  const fs::path folder = DevicesFolder(machineRoot);
  std::error_code error;
  fs::create_directories(folder, error);
  for (const PhysicalDevice& device : devices) {
    if (!device.chip) continue;
    WriteFileAtomically(folder / (device.serial + ".chip"), device.chip->SaveState());
    WriteFileAtomically(folder / (device.serial + ".eeprom"), device.chip->I2cEeprom().Image());
  }
}

DeviceTree& Devices(State& state) {
  DeviceTree& tree = state.devices;
  if (tree.loaded) return tree;
  tree.loaded = true;
  tree.machineRoot = state.machineRoot;
  tree.devices = LoadDeviceList(tree.machineRoot);
  for (PhysicalDevice& device : tree.devices) {
    Adopt(state, device);
    if (!device.plugged) continue;
    for (DeviceNode& node : device.nodes)
      if (NodeEnabled(device, node)) StartNode(state, device, node);
  }
  SaveDeviceList(state);
  return tree;
}

void SaveDeviceList(State& state) {
  if (state.devices.machineRoot.empty()) return;
  std::string text;
  for (const PhysicalDevice& device : state.devices.devices) {
    text += std::string(kKindNames[static_cast<int>(device.kind)]) + " " + Hex4(device.vendorId) + " " +
            Hex4(device.productId) + " " + device.serial + " " + std::to_string(device.reportLength) + " " +
            (device.plugged ? "1" : "0") + "\n";
  }
  const fs::path folder = DevicesFolder(state.devices.machineRoot);
  std::error_code error;
  fs::create_directories(folder, error);
  WriteFileAtomically(folder / "devices.txt", text);
}

uint32_t PlugDevice(State& state, uint16_t vendorId, uint16_t productId, const std::string& serial,
                    uint32_t reportLength) {
  DeviceTree& tree = Devices(state);
  if (!ValidSerial(serial) || reportLength < 2 || reportLength > 1024) return ERROR_INVALID_PARAMETER;
  PhysicalDevice* device = nullptr;
  for (PhysicalDevice& known : tree.devices)
    if (known.serial == serial) device = &known;
  if (device && device->plugged) return ERROR_ALREADY_EXISTS;
  if (device && (device->vendorId != vendorId || device->productId != productId)) return ERROR_ALREADY_EXISTS;
  if (!device) {
    tree.devices.push_back(MakeDevice(DeviceKind::Headset, vendorId, productId, serial, reportLength, false));
    device = &tree.devices.back();
    Adopt(state, *device);
  }
  if (device->reportLength != reportLength) {
    device->reportLength = reportLength;
    for (DeviceNode& node : device->nodes)
      if (node.hid) node.hid->inputLength = node.hid->outputLength = reportLength;
  }
  device->plugged = true;
  for (DeviceNode& node : device->nodes)
    if (NodeEnabled(*device, node)) StartNode(state, *device, node);
  SaveDeviceList(state);
  return ERROR_SUCCESS;
}

uint32_t UnplugDevice(State& state, const std::string& serial) {
  DeviceTree& tree = Devices(state);
  for (PhysicalDevice& device : tree.devices) {
    const bool chosen =
        serial.empty() ? device.kind == DeviceKind::Headset && device.plugged : device.serial == serial;
    if (!chosen) continue;
    if (!device.plugged) return ERROR_DEVICE_NOT_CONNECTED;
    for (auto node = device.nodes.rbegin(); node != device.nodes.rend(); ++node)
      if (node->started) StopNode(state, device, *node);
    device.plugged = false;
    SaveDeviceList(state);
    tree.SaveChips();
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

DeviceNode* FindNode(State& state, const std::string& instanceId, PhysicalDevice** owner) {
  for (PhysicalDevice& device : Devices(state).devices)
    for (DeviceNode& node : device.nodes)
      if (SameName(node.instanceId, instanceId)) {
        if (owner) *owner = &device;
        return &node;
      }
  return nullptr;
}

DeviceNode* FindByInterfacePath(State& state, const std::string& path, PhysicalDevice** owner) {
  for (PhysicalDevice& device : Devices(state).devices)
    for (DeviceNode& node : device.nodes)
      for (const DeviceInterface& interface : node.interfaces)
        if (SameName(interface.path, path)) {
          *owner = &device;
          return &node;
        }
  return nullptr;
}

DeviceNode* FindByFilterPath(State& state, const std::string& path, PhysicalDevice** owner) {
  for (PhysicalDevice& device : Devices(state).devices)
    for (DeviceNode& node : device.nodes)
      if (node.filter && SameName(FilterDevicePathOf(device), path)) {
        *owner = &device;
        return &node;
      }
  return nullptr;
}

std::string FilterDevicePathOf(const PhysicalDevice& device) {
  return devicewire::FilterDevicePath(device.vendorId, device.productId);
}

}  // namespace kvdaemon
