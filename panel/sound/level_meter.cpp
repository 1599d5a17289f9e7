/*
 * Records from the default input and turns each filled buffer into a meter width. Start queues
 * both buffers before recording begins; BufferDone measures a finished one and queues it again, so
 * the other can fill meanwhile. A null waveIn_ marks the meter as stopped, and Start, Stop and
 * BufferDone all test it.
 */
#include "panel/sound/level_meter.h"

#include <cstdlib>

namespace panel {
namespace {

constexpr WAVEFORMATEX kMeterFormat = {WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
constexpr int kSilence = 128;

}  // namespace

int MeterWidth(const BYTE* samples, DWORD count, int progressLength) {
  unsigned sum = 0;
  for (DWORD i = 0; i < count; ++i) sum += static_cast<unsigned>(std::abs(samples[i] - kSilence));
  // The sum is divided by the full buffer size, not by `count`, so a partly filled buffer reads
  // lower.
  const unsigned average = sum / kMeterBufferBytes;
  // For a length of 100 and an average of 4, the level is 800 >> 7 = 6, so j ends at 5 and the
  // width is 30.
  const int level = static_cast<int>((2 * static_cast<unsigned>(progressLength) * average) >> 7);
  if (level == 0) return 0;
  int width = -1;
  for (int j = 0; j < level && 4 * j + 10 <= progressLength; ++j) width = 4 * j + 10;
  return width;
}

void LevelMeter::Start(HWND window) {
  if (waveIn_) return;
  if (waveInOpen(&waveIn_, WAVE_MAPPER, &kMeterFormat, reinterpret_cast<DWORD_PTR>(window), 0,
                 CALLBACK_WINDOW) != MMSYSERR_NOERROR) {
    waveIn_ = nullptr;
    return;
  }
  for (size_t i = 0; i < headers_.size(); ++i) {
    headers_[i] = {};
    headers_[i].lpData = buffers_[i].data();
    headers_[i].dwBufferLength = kMeterBufferBytes;
    waveInPrepareHeader(waveIn_, &headers_[i], sizeof(WAVEHDR));
    waveInAddBuffer(waveIn_, &headers_[i], sizeof(WAVEHDR));
  }
  waveInStart(waveIn_);
}

void LevelMeter::Stop() {
  if (!waveIn_) return;
  waveInStop(waveIn_);
  // The reset hands queued buffers back; while they are still queued, their headers cannot be
  // unprepared nor the device closed.
  waveInReset(waveIn_);
  for (WAVEHDR& header : headers_) waveInUnprepareHeader(waveIn_, &header, sizeof(WAVEHDR));
  waveInClose(waveIn_);
  waveIn_ = nullptr;
}

// Buffers handed back by a stop or reset arrive after it: they are neither
// measured nor queued again.
int LevelMeter::BufferDone(const WAVEHDR* header, int progressLength) {
  const size_t index = header == &headers_[0] ? 0 : header == &headers_[1] ? 1 : headers_.size();
  if (!waveIn_ || index == headers_.size() || (header->dwFlags & WHDR_INQUEUE)) return -1;
  const int width =
      MeterWidth(reinterpret_cast<const BYTE*>(header->lpData), header->dwBytesRecorded, progressLength);
  headers_[index].dwBytesRecorded = 0;
  waveInAddBuffer(waveIn_, &headers_[index], sizeof(WAVEHDR));
  return width;
}

}  // namespace panel
