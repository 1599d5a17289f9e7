// `kvmachine device dump`: what a person checks of the machine's devices.
// The audio side adds its lines for each capture device through DumpAudio;
// it is optional, so the dump works before (and without) it.
#pragma once

#include <ostream>
#include <string>

#include "machine/daemon/audio_devices.h"
#include "machine/daemon/state.h"

namespace kvdaemon {

// Lines for the capture device (endpoint volume, mute, automatic gain
// control), each starting with two spaces. Expects `state.mutex` held.
__attribute__((weak)) void DumpAudio(std::ostream& out, State& state, const CaptureDeviceInfo& device);

// The whole dump. Expects `state.mutex` held.
std::string DumpDevices(State& state);

}  // namespace kvdaemon
