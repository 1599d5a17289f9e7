// The microphone through the device's capture endpoint (Vista and later):
// the endpoint's volume and mute, and for the boost the automatic gain
// control of the adapter's topology behind the endpoint's connector 0.
#pragma once

#include <memory>

#include "panel/sound/mic_control.h"
#include "platform/mmdevice.h"

namespace panel {

// The first sub-unit with automatic gain control in the topology of the
// adapter connected to connector 0 of the endpoint's topology, with one
// reference for the caller; nullptr when there is none.
IAudioAutoGainControl* FindAutoGainControl(IMMDevice* endpoint);

// Sets the endpoint's volume scalar to percent * 0.01: 0 done, 1 without an
// endpoint, 2 the volume interface refused.
int SetEndpointVolume(IMMDevice* endpoint, int percent);

// Mute, tried up to three times until one attempt succeeds; true when one did.
bool SetEndpointMute(IMMDevice* endpoint, bool on);

std::unique_ptr<MicControl> MakeEndpointMic();

}  // namespace panel
