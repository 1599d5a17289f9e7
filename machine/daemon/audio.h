// What the daemon keeps of sound: the present capture devices, each with its
// capture endpoint. The endpoint's volume, mute and automatic gain control
// live in its MMDevices key (64-bit view), so they outlive the daemon; the
// in-memory copy is written through on every change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvdaemon {

struct AudioEndpoint {
  std::string instanceId;     // the device node's
  std::string description;    // the capture device's, e.g. "USB Audio Device"
  std::string interfacePath;  // "\\?\USB#VID_…"
  std::string guid;           // "{…}", lower case: the endpoint's key name
  uint32_t volume = 0;        // millionths of full scale
  bool mute = false;
  bool automaticGain = false;
};

struct AudioState {
  std::vector<AudioEndpoint> endpoints;  // present ones, in arrival order
};

struct State;

// Where the capture endpoints' keys live, below HKLM in the 64-bit view.
constexpr wchar_t kCaptureEndpointsKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Capture";
// The level of a microphone that was never set.
constexpr uint32_t kDefaultMicVolume = 750000;

// These expect `state.mutex` held. The present endpoints, once the device
// tree has started its devices (it starts on first use).
std::vector<AudioEndpoint>& PresentEndpoints(State& state);
// nullptr when no present device has it.
AudioEndpoint* FindAudioEndpoint(State& state, const std::string& guid);
// Writes the endpoint's levels to its key; false when the registry refused.
bool StoreAudioLevels(const AudioEndpoint& endpoint);

}  // namespace kvdaemon
