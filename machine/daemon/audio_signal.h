// What the machine's microphones hear: silence, a tone, noise or a WAV file
// played in a loop, chosen with `kvmachine mic-signal` and kept in the
// machine's devices/mic-signal so it outlives the daemon.
#pragma once

#include <cstdint>
#include <string>

namespace kvdaemon {

struct MicSignal {
  enum class Kind { Silence, Tone, Noise, File };
  Kind kind = Kind::Silence;
  uint32_t hz = 0;   // Tone
  std::string path;  // File: a host path
};

// The machine's signal; silence when none was chosen or the file is unreadable.
MicSignal ReadMicSignal(const std::string& machineRoot);
// Checks the signal (a tone of 1..20000 Hz, a readable PCM WAV file of 8 or
// 16 bits) and stores it; false with a one-line reason otherwise.
bool WriteMicSignal(const std::string& machineRoot, const MicSignal& signal, std::string* error);

struct CaptureFormat {
  uint32_t samplesPerSec = 8000;
  uint32_t bitsPerSample = 8;  // 8 (unsigned) or 16 (signed little endian)
  uint32_t channels = 1;
};

// Samples [first, first + count) of the signal in `format`, each channel the
// same, multiplied by `gain` (0..1; 0 gives silence).
std::string RenderCapture(const MicSignal& signal, const CaptureFormat& format, int64_t first, uint32_t count,
                          double gain);

}  // namespace kvdaemon
