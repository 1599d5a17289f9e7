/*
 * Turns five band codes into a chain of biquad filters and either evaluates that chain's gain at
 * one frequency or runs PCM samples through it. ResponseDb and FilterPcm both build the chain with
 * Filters, so the computed curve and the filtered sound come from the same coefficients. The
 * coefficients are rebuilt on each call; only the filter memory in the caller's state outlives a
 * buffer.
 */
#include "machine/chip/equalizer_model.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace kvchip {
namespace {

// Normalised coefficients: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
struct Biquad {
  double b0, b1, b2, a1, a2;
};

Biquad Peaking(double centreHz, double gainDb, double sampleRate) {
  // The divisor is 40 because the gain at the centre is a squared: for 12 dB, a is about 2 and the
  // peak about 4.
  const double a = std::pow(10.0, gainDb / 40.0);
  const double w0 = 2 * std::numbers::pi * centreHz / sampleRate;
  const double alpha = std::sin(w0) / (2 * kBandQ);
  const double a0 = 1 + alpha / a;
  return {(1 + alpha * a) / a0, -2 * std::cos(w0) / a0, (1 - alpha * a) / a0, -2 * std::cos(w0) / a0,
          (1 - alpha / a) / a0};
}

// The filters of the bands that are not flat and whose centre lies below
// the Nyquist frequency.
std::vector<Biquad> Filters(const BandCodes& codes, double sampleRate) {
  std::vector<Biquad> filters;
  for (int band = 0; band < kEqualizerBands; ++band) {
    // At 8000 Hz the limit is 4000, so the 12000 Hz band is dropped and the 3600 Hz band stays.
    if (codes[band] == kFlatBandCode || kBandCentresHz[band] >= sampleRate / 2) continue;
    filters.push_back(Peaking(kBandCentresHz[band], BandGainDb(codes[band]), sampleRate));
  }
  return filters;
}

constexpr size_t kStatePerFilter = 4;  // x1 x2 y1 y2

}  // namespace

double BandGainDb(uint16_t code) {
  return (static_cast<int>(code & 0x0FFF) - kFlatBandCode) * kDbPerCodeStep;
}

double ResponseDb(const BandCodes& codes, double hz, double sampleRate) {
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hz / sampleRate);
  const std::complex<double> z2 = z1 * z1;
  std::complex<double> response = 1;
  for (const Biquad& f : Filters(codes, sampleRate))
    response *= (f.b0 + f.b1 * z1 + f.b2 * z2) / (1.0 + f.a1 * z1 + f.a2 * z2);
  return 20 * std::log10(std::abs(response));
}

void FilterPcm(const BandCodes& codes, uint32_t sampleRate, uint32_t bitsPerSample, uint32_t channels,
               std::string& samples, std::vector<double>& state) {
  const std::vector<Biquad> filters = Filters(codes, sampleRate);
  if (filters.empty()) return;
  const size_t stateSize = filters.size() * channels * kStatePerFilter;
  // A change in the number of active bands or channels alters the size and clears the memory.
  if (state.size() != stateSize) state.assign(stateSize, 0.0);
  const size_t bytes = bitsPerSample / 8;
  const size_t count = samples.size() / bytes;
  for (size_t i = 0; i < count; ++i) {
    char* at = samples.data() + i * bytes;
    // Both widths are filtered on the 16-bit scale: an 8-bit 200 becomes 72 * 256 = 18432 and
    // returns as 18432 / 256 + 128 = 200.
    double x = bytes == 1
                   ? (static_cast<uint8_t>(at[0]) - 128) * 256.0
                   : static_cast<int16_t>(static_cast<uint8_t>(at[0]) | static_cast<uint8_t>(at[1]) << 8);
    double* memory = state.data() + (i % channels) * filters.size() * kStatePerFilter;
    for (const Biquad& f : filters) {
      const double y = f.b0 * x + f.b1 * memory[0] + f.b2 * memory[1] - f.a1 * memory[2] - f.a2 * memory[3];
      memory[1] = memory[0];
      memory[0] = x;
      memory[3] = memory[2];
      memory[2] = y;
      x = y;
      memory += kStatePerFilter;
    }
    const long value = std::lround(std::clamp(x, -32768.0, 32767.0));
    if (bytes == 1) {
      at[0] = static_cast<char>(std::clamp(value / 256 + 128, 0L, 255L));
    } else {
      at[0] = static_cast<char>(value & 0xFF);
      at[1] = static_cast<char>((value >> 8) & 0xFF);
    }
  }
}

}  // namespace kvchip
