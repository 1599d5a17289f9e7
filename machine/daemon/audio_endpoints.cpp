// Capture endpoints as the device tree announces their devices. Each device
// gets the endpoint key Windows would make for it, with the same guid every
// time it comes back, so its levels are found again.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>

#include "base/text.h"
#include "machine/daemon/audio_devices.h"
#include "machine/daemon/device_dump.h"
#include "machine/daemon/devices.h"
#include "platform/registry.h"

namespace kvdaemon {
namespace {

constexpr DWORD kStateActive = 1;
constexpr DWORD kStateNotPresent = 4;

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Stable per instance id: two FNV-1a hashes make the 16 bytes of a version-4 GUID.
std::string EndpointGuid(const std::string& instanceId) {
  uint64_t halves[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
  for (uint64_t& hash : halves) {
    for (const char c : Lower(instanceId)) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  }
  uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(halves[i / 8] >> (8 * (i % 8)));
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  char text[39];
  std::snprintf(text, sizeof(text), "{%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

std::wstring KeyPath(const std::string& guid) {
  return std::wstring(kCaptureEndpointsKey) + L"\\" + base::Utf8ToWide(guid);
}

HKEY CreateKey(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

bool SetDword(HKEY key, const wchar_t* name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
         ERROR_SUCCESS;
}

bool SetString(HKEY key, const wchar_t* name, const std::string& utf8) {
  const std::wstring text = base::Utf8ToWide(utf8);
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
}

std::optional<DWORD> GetDword(HKEY key, const wchar_t* name) {
  platform::RegistryValue value;
  if (platform::RegGetStoredValue(key, name, &value) != ERROR_SUCCESS || value.type != REG_DWORD) return {};
  return value.Dword();
}

void SetDeviceState(const std::string& guid, DWORD state) {
  if (HKEY key = CreateKey(KeyPath(guid))) {
    SetDword(key, L"DeviceState", state);
    RegCloseKey(key);
  }
}

// Reads the levels kept from an earlier visit, then writes the key anew.
void LoadAndRegister(AudioEndpoint& endpoint) {
  HKEY key = CreateKey(KeyPath(endpoint.guid));
  if (!key) return;
  endpoint.volume = std::min<DWORD>(GetDword(key, L"Volume").value_or(kDefaultMicVolume), 1000000);
  endpoint.mute = GetDword(key, L"Mute").value_or(0) != 0;
  endpoint.automaticGain = GetDword(key, L"AutomaticGainControl").value_or(0) != 0;
  SetDword(key, L"DeviceState", kStateActive);
  RegCloseKey(key);
  StoreAudioLevels(endpoint);
  if (HKEY properties = CreateKey(KeyPath(endpoint.guid) + L"\\Properties")) {
    SetString(properties, L"{a45c254e-df1c-4efd-8020-67d146a850e0},2", "Microphone");
    SetString(properties, L"{b3f8fa53-0004-438e-9003-51a46e139bfc},6", endpoint.description);
    // Windows keeps the device interface path in lower case here.
    SetString(properties, L"{233164c8-1b2c-4c7d-bc68-b671687a2567},1",
              "{2}." + Lower(endpoint.interfacePath));
    RegCloseKey(properties);
  }
}

}  // namespace

std::vector<AudioEndpoint>& PresentEndpoints(State& state) {
  Devices(state);
  return state.audio.endpoints;
}

AudioEndpoint* FindAudioEndpoint(State& state, const std::string& guid) {
  for (AudioEndpoint& endpoint : PresentEndpoints(state)) {
    if (endpoint.guid == guid) return &endpoint;
  }
  return nullptr;
}

bool StoreAudioLevels(const AudioEndpoint& endpoint) {
  HKEY key = CreateKey(KeyPath(endpoint.guid));
  if (!key) return false;
  const bool stored = SetDword(key, L"Volume", endpoint.volume) && SetDword(key, L"Mute", endpoint.mute) &&
                      SetDword(key, L"AutomaticGainControl", endpoint.automaticGain);
  RegCloseKey(key);
  return stored;
}

void AudioDeviceArrived(State& state, const CaptureDeviceInfo& device) {
  AudioDeviceRemoved(state, device.instanceId);  // a second arrival refreshes it
  AudioEndpoint endpoint;
  endpoint.instanceId = device.instanceId;
  endpoint.description = device.description;
  endpoint.interfacePath = device.interfacePath;
  endpoint.guid = EndpointGuid(device.instanceId);
  endpoint.volume = kDefaultMicVolume;
  LoadAndRegister(endpoint);
  state.audio.endpoints.push_back(std::move(endpoint));
}

void AudioDeviceRemoved(State& state, const std::string& instanceId) {
  auto& endpoints = state.audio.endpoints;
  const auto gone = std::find_if(endpoints.begin(), endpoints.end(), [&](const AudioEndpoint& endpoint) {
    return endpoint.instanceId == instanceId;
  });
  if (gone == endpoints.end()) return;
  SetDeviceState(gone->guid, kStateNotPresent);
  endpoints.erase(gone);
}

// Here rather than in a file of its own: the dump only refers to it weakly, so
// it must sit in an object the daemon links for other reasons.
void DumpAudio(std::ostream& out, State& state, const CaptureDeviceInfo& device) {
  for (const AudioEndpoint& endpoint : state.audio.endpoints) {
    if (endpoint.instanceId != device.instanceId) continue;
    // Windows' listen-to-this-device switch: bytes 8 and 9 of the value, FF FF when on.
    platform::RegistryValue listen;
    if (HKEY properties = CreateKey(KeyPath(endpoint.guid) + L"\\Properties")) {
      platform::RegGetStoredValue(properties, L"{24dbb0fc-9311-4b3d-9cf0-18ff155639d4},1", &listen);
      RegCloseKey(properties);
    }
    const bool listening = listen.data.size() >= 10 && listen.data[8] == 0xFF && listen.data[9] == 0xFF;
    char volume[16];
    std::snprintf(volume, sizeof(volume), "%.0f%%", endpoint.volume / 10000.0);
    out << "  microphone \"Microphone (" << endpoint.description << ")\" " << endpoint.guid << " volume "
        << volume << " mute " << (endpoint.mute ? "on" : "off") << " agc "
        << (endpoint.automaticGain ? "on" : "off") << " listen " << (listening ? "on" : "off") << "\n";
  }
}

}  // namespace kvdaemon
