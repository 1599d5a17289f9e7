// How the device tree tells the audio side that a device with a capture
// function came or went: a plugged headset, a webcam's microphone. The audio
// module keeps the endpoints, mixer lines and wave-in streams of each.
#pragma once

#include <cstdint>
#include <string>

#include "machine/daemon/state.h"

namespace kvdaemon {

struct CaptureDeviceInfo {
  std::string instanceId;     // the device node's instance id, the key of everything audio keeps
  std::string description;    // "USB Audio Device", used in the endpoint's friendly name
  std::string interfacePath;  // "\\?\USB#VID_7A3C&PID_721F&MI_00#...#{guid}\global"
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::string serial;
};

// Both expect `state.mutex` held.
void AudioDeviceArrived(State& state, const CaptureDeviceInfo& device);
void AudioDeviceRemoved(State& state, const std::string& instanceId);

}  // namespace kvdaemon
