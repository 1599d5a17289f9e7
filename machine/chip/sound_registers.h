// The chip's equalizer and 3D registers (devicewire/sound_registers.h), by
// the names the chip model uses.
#pragma once

#include <array>
#include <cstdint>

#include "devicewire/sound_registers.h"

namespace kvchip {

using devicewire::k3dActiveBit;
using devicewire::k3dFbmBit;
using devicewire::k3dLeftRegister;
using devicewire::k3dModeRegister;
using devicewire::k3dOnBit;
using devicewire::k3dRightRegister;
using devicewire::kEqualizerBandRegister;
using devicewire::kEqualizerBands;
using devicewire::kEqualizerOnBit;
using devicewire::kFlatBandCode;
using devicewire::kSoundSwitchRegister;

using BandCodes = std::array<uint16_t, kEqualizerBands>;

}  // namespace kvchip
