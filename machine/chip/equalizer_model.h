// The simulator's model of the headset's five-band equalizer (not the real
// chip's, whose filters are not documented): one peaking biquad per band
// (RBJ audio-EQ cookbook) at 60, 300, 1200, 3600 and 12000 Hz with Q 1.4,
// its gain linear in the band code: gain_dB = (code - 0x400) / 128, so 0x400
// is 0 dB, the sliders' bottom 0x200 -4 dB and their top 0x9FF +11.99 dB. A
// flat band is left out, so a flat equalizer passes samples through unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/chip/sound_registers.h"

namespace kvchip {

inline constexpr std::array<double, kEqualizerBands> kBandCentresHz = {60, 300, 1200, 3600, 12000};
inline constexpr double kBandQ = 1.4;
inline constexpr double kDbPerCodeStep = 1.0 / 128;

double BandGainDb(uint16_t code);

// The equalizer's gain in dB at `hz` for a signal sampled at `sampleRate`.
double ResponseDb(const BandCodes& codes, double hz, double sampleRate);

// Filters interleaved PCM (8-bit unsigned or 16-bit signed little-endian,
// 1 or 2 channels) in place. `state` carries each filter's memory from one
// buffer to the next; an empty or mismatching one starts from silence.
void FilterPcm(const BandCodes& codes, uint32_t sampleRate, uint32_t bitsPerSample, uint32_t channels,
               std::string& samples, std::vector<double>& state);

}  // namespace kvchip
