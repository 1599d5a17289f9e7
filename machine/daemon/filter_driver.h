// KvFilt, the audio-extension filter: while it is loaded on an audio function
// its device object "\\.\Class#UsbAudioExtension&VVVV&PPPP" takes four
// buffered control requests:
//   0x00223190 begin    in/out 8 bytes: u32 1, u32 0 → the same, second word
//                       the number of begun requests
//   0x00223028 end      in/out 8 bytes: u16 1, u16 parameter, u32 value → the
//                       same, second word the requests still begun
//   0x08232008 mode     in 4 bytes: the effect mode
//   0x08232000 enable   in 4 bytes: 1 on, 0 off
#pragma once

#include <cstdint>
#include <string>

#include "machine/daemon/devices.h"

namespace kvdaemon {

// Runs one request; 0 with `output` filled (at most `outputCapacity` bytes),
// or a Windows error code.
uint32_t FilterControl(FilterState& filter, uint32_t code, const std::string& input, uint32_t outputCapacity,
                       std::string* output);

}  // namespace kvdaemon
