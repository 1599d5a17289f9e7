// 16-bit mono PCM for the equalizer tests: a sine tone, and the RMS level of
// what came out.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace test {

inline std::string Tone16(double hz, double sampleRate, size_t samples, double amplitude) {
  std::string pcm(2 * samples, '\0');
  for (size_t i = 0; i < samples; ++i) {
    const auto value = static_cast<int16_t>(
        std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / sampleRate)));
    pcm[2 * i] = static_cast<char>(value & 0xFF);
    pcm[2 * i + 1] = static_cast<char>((value >> 8) & 0xFF);
  }
  return pcm;
}

// The RMS of the samples from sample `first` on.
inline double Rms16(const std::string& pcm, size_t first) {
  double sum = 0;
  size_t count = 0;
  for (size_t i = 2 * first; i + 1 < pcm.size(); i += 2, ++count) {
    const double value =
        static_cast<int16_t>(static_cast<uint8_t>(pcm[i]) | static_cast<uint8_t>(pcm[i + 1]) << 8);
    sum += value * value;
  }
  return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

}  // namespace test
