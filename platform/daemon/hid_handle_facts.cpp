#include "platform/daemon/hid_handle_facts.h"

#include <map>
#include <mutex>
#include <random>

#include "base/text.h"
#include "platform/daemon/client.h"
#include "platform/daemon/handles.h"

namespace platform::daemon {
namespace {

struct Unopened {
  std::string path;  // UTF-8, as the daemon names it
  uint64_t generation = 0;
  uint32_t access = 0;
};

struct Entry {
  HidHandleFacts facts;
  std::optional<DeviceStopsStamp> learned;  // nullopt: the facts are never used
  std::optional<Unopened> unopened;         // set while the daemon does not hold the handle
  uint32_t daemonNumber = 0;                // the daemon's number for it, once it holds it
};

struct KnownInterface {
  HidInterfaceFacts facts;
  std::optional<DeviceStopsStamp> learned;
};

std::mutex mutex;
std::map<uint32_t, Entry> handles;
std::map<std::wstring, KnownInterface> interfaces;
std::optional<DeviceStopsStamp> interfacesLearned;
// Held across an open on the daemon, so two threads do not both make it.
std::mutex openMutex;

// A program and each library it loads carry their own copy of this client,
// and the daemon knows them as one process: each copy draws its numbers
// from a block of its own, and a number another copy already holds is
// skipped when the daemon says so.
constexpr uint32_t kBlockSize = 0x10000;
constexpr uint32_t kBlocks = 0x1000;
constexpr int kOpenTries = 8;

uint32_t CopyBlock() {
  static const uint32_t block = [] {
    std::random_device random;
    return kClientHidHandles + static_cast<uint32_t>(random() % kBlocks) * kBlockSize;
  }();
  return block;
}

}  // namespace

void ReadHidAttributes(Reader& reader, HIDD_ATTRIBUTES* attributes) {
  attributes->Size = sizeof(HIDD_ATTRIBUTES);
  attributes->VendorID = static_cast<USHORT>(reader.U32());
  attributes->ProductID = static_cast<USHORT>(reader.U32());
  attributes->VersionNumber = static_cast<USHORT>(reader.U32());
}

void ReadHidCaps(Reader& reader, HIDP_CAPS* caps) {
  caps->UsagePage = static_cast<USAGE>(reader.U32());
  caps->Usage = static_cast<USAGE>(reader.U32());
  caps->InputReportByteLength = static_cast<USHORT>(reader.U32());
  caps->OutputReportByteLength = static_cast<USHORT>(reader.U32());
  caps->FeatureReportByteLength = static_cast<USHORT>(reader.U32());
  caps->NumberLinkCollectionNodes = 1;
}

HidInterfaceFacts ReadHidInterfaceFacts(Reader& reader) {
  HidInterfaceFacts interface;
  interface.generation = static_cast<uint64_t>(reader.I64());
  interface.exclusive = reader.U32() != 0;
  ReadHidAttributes(reader, &interface.facts.attributes);
  ReadHidCaps(reader, &interface.facts.caps);
  return interface;
}

void RememberHidInterface(const std::wstring& path, const HidInterfaceFacts& facts,
                          std::optional<DeviceStopsStamp> learned) {
  std::lock_guard lock(mutex);
  // What older sets said can no longer be used.
  if (learned != interfacesLearned) interfaces.clear();
  interfacesLearned = learned;
  interfaces[path] = KnownInterface{facts, learned};
}

std::optional<HidInterfaceFacts> KnownHidInterface(const std::wstring& path) {
  std::optional<KnownInterface> known;
  {
    std::lock_guard lock(mutex);
    const auto found = interfaces.find(path);
    if (found == interfaces.end() || !found->second.learned) return std::nullopt;
    known = found->second;
  }
  if (CurrentDeviceStops() != known->learned) return std::nullopt;
  return known->facts;
}

uint32_t AddUnopenedHidHandle(const std::wstring& path, const HidInterfaceFacts& interface, uint32_t access) {
  const std::optional<DeviceStopsStamp> now = CurrentDeviceStops();
  std::lock_guard lock(mutex);
  uint32_t number = CopyBlock();
  for (auto it = handles.lower_bound(number); it != handles.end() && it->first == number; ++it) ++number;
  handles[number] =
      Entry{interface.facts, now, Unopened{base::WideToUtf8(path), interface.generation, access}};
  return number;
}

void RememberHidHandle(uint32_t handle, const HidHandleFacts& facts) {
  const std::optional<DeviceStopsStamp> now = CurrentDeviceStops();
  std::lock_guard lock(mutex);
  handles[handle] = Entry{facts, now, std::nullopt};
}

std::optional<HidHandleFacts> KnownHidHandle(uint32_t handle) {
  std::optional<Entry> entry;
  {
    std::lock_guard lock(mutex);
    const auto found = handles.find(handle);
    if (found == handles.end() || !found->second.learned) return std::nullopt;
    entry = found->second;
  }
  if (CurrentDeviceStops() != entry->learned) return std::nullopt;
  return entry->facts;
}

uint32_t DaemonHandle(HANDLE handle) {
  const uint32_t number = FromHandle(handle);
  if (number < kClientHidHandles) return number;
  std::lock_guard opening(openMutex);
  Unopened unopened;
  std::optional<DeviceStopsStamp> learned;
  {
    std::lock_guard lock(mutex);
    const auto found = handles.find(number);
    if (found == handles.end()) return number;
    if (!found->second.unopened) return found->second.daemonNumber ? found->second.daemonNumber : number;
    unopened = *found->second.unopened;
    learned = found->second.learned;
  }
  // A handle from an earlier machine of this process is no handle of this one.
  const std::optional<DeviceStopsStamp> now = CurrentDeviceStops();
  if (!learned || !now || learned->instance != now->instance) return number;
  // ERROR_INVALID_HANDLE: another copy of this client holds the number.
  uint32_t candidate = number;
  DWORD status = ERROR_INVALID_HANDLE;
  for (int tries = 0; tries < kOpenTries && status == ERROR_INVALID_HANDLE; ++tries) {
    if (tries > 0) candidate = kClientHidHandles + (candidate - kClientHidHandles + kBlockSize / 2) % (kBlocks * kBlockSize);
    Writer request;
    request.U32(candidate)
        .String(unopened.path)
        .I64(static_cast<int64_t>(unopened.generation))
        .U32(unopened.access);
    status = Call(Request::HidOpenKnown, request).status;
  }
  if (status != ERROR_SUCCESS) return number;
  std::lock_guard lock(mutex);
  const auto found = handles.find(number);
  if (found == handles.end()) return candidate;
  found->second.unopened.reset();
  found->second.daemonNumber = candidate;
  return candidate;
}

HidClose ForgetHidHandle(uint32_t handle, uint32_t* daemonNumber) {
  std::optional<DeviceStopsStamp> learned;
  *daemonNumber = handle;
  {
    std::lock_guard lock(mutex);
    const auto found = handles.find(handle);
    if (found == handles.end()) return HidClose::NotHid;
    const bool unopened = found->second.unopened.has_value();
    learned = found->second.learned;
    if (found->second.daemonNumber) *daemonNumber = found->second.daemonNumber;
    handles.erase(found);
    if (unopened) return HidClose::Unopened;
  }
  // A handle of another daemon (an earlier machine of this process) is not one of ours.
  const std::optional<DeviceStopsStamp> now = CurrentDeviceStops();
  return learned && now && learned->instance == now->instance ? HidClose::CannotFail : HidClose::NotHid;
}

}  // namespace platform::daemon
