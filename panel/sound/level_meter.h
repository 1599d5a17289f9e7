// The microphone page's live input level: the default recording device at
// 8000 Hz, 8 bits, mono into two 400-byte buffers whose completion comes to
// the main window as MM_WIM_DATA; each full buffer gives the width of the
// meter picture.
#pragma once

#include <array>

#include "platform/audio.h"

namespace panel {

inline constexpr DWORD kMeterBufferBytes = 400;

// The meter's width for one buffer of unsigned 8-bit samples (silence 128)
// on a meter `progressLength` pixels long: the last 4j + 10 that fits for j
// below the level, 0 for level 0, -1 when the width stays as it was (a
// level but no step fits).
int MeterWidth(const BYTE* samples, DWORD count, int progressLength);

class LevelMeter {
 public:
  LevelMeter() = default;
  ~LevelMeter() { Stop(); }
  LevelMeter(const LevelMeter&) = delete;
  LevelMeter& operator=(const LevelMeter&) = delete;

  // Opens and starts the recording, its buffers reported to `window`; a
  // device that cannot be opened leaves the meter as it is.
  void Start(HWND window);
  // Stops, resets and closes the recording and releases both buffers;
  // nothing when it is not recording.
  void Stop();
  bool Recording() const { return waveIn_ != nullptr; }
  // MM_WIM_DATA: the buffer queued again while the recording is open, and
  // its MeterWidth on a meter of `progressLength` pixels (-1 for a buffer
  // that is not this recording's).
  int BufferDone(const WAVEHDR* header, int progressLength);

 private:
  HWAVEIN waveIn_ = nullptr;
  std::array<WAVEHDR, 2> headers_{};
  std::array<std::array<char, kMeterBufferBytes>, 2> buffers_{};
};

}  // namespace panel
