/*
 * Open parses a WAV file into format_ and samples_, and Play hands both to a freshly opened
 * wave-out device. The device reads samples_ and header_ in place, so it is released before either
 * is changed or destroyed. Non-empty samples_ is what marks the player as open.
 */
#include "ui/media_player.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "ui/application.h"
#include "ui/host_path.h"

namespace ui {
namespace {

uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | b[at + i];
  return value;
}

// The fmt chunk and the data of a RIFF/WAVE file; false when it has neither.
bool ParseWave(std::span<const uint8_t> file, WAVEFORMATEX& format, std::vector<char>& samples) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
      std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
    return false;
  }
  bool haveFormat = false;
  // Walks the chunks, each an 8-byte head and a body, in whatever order they come; unknown ones
  // are skipped.
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint32_t size = Le32(file, at + 4);
    const size_t body = at + 8;
    if (size > file.size() - body) return false;
    if (std::memcmp(file.data() + at, "fmt ", 4) == 0 && size >= 16) {
      std::memcpy(&format, file.data() + body, 16);  // the PCM fields, little-endian as here
      format.cbSize = 0;
      // Length() divides by the byte rate, so zero is refused here.
      haveFormat = format.wFormatTag == WAVE_FORMAT_PCM && format.nAvgBytesPerSec > 0;
    } else if (std::memcmp(file.data() + at, "data", 4) == 0) {
      samples.assign(file.begin() + static_cast<long>(body), file.begin() + static_cast<long>(body + size));
    }
    // Bodies are padded to an even length: a 5-byte one takes 6.
    at = body + size + (size & 1);
  }
  return haveFormat && !samples.empty();
}

}  // namespace

TMediaPlayer::~TMediaPlayer() { Close(); }

bool TMediaPlayer::Open() {
  Close();
  const std::optional<std::vector<uint8_t>> file = ReadHostFile(HostPathOf(FileName));
  if (!file || !ParseWave(*file, format_, samples_)) {
    // Parsing may have filled the samples before it failed, and IsOpen() would then be true.
    samples_.clear();
    error_ = MMSYSERR_INVALPARAM;
    return false;
  }
  error_ = MMSYSERR_NOERROR;
  return true;
}

bool TMediaPlayer::Play() {
  if (!IsOpen()) {
    error_ = MMSYSERR_INVALHANDLE;
    return false;
  }
  // Playing again starts over from the beginning.
  ReleaseDevice();
  error_ = waveOutOpen(&device_, WAVE_MAPPER, &format_, 0, 0, CALLBACK_NULL);
  if (error_ != MMSYSERR_NOERROR) {
    device_ = nullptr;
    return false;
  }
  header_ = WAVEHDR{};
  header_.lpData = samples_.data();
  header_.dwBufferLength = static_cast<DWORD>(samples_.size());
  error_ = waveOutPrepareHeader(device_, &header_, sizeof header_);
  if (error_ == MMSYSERR_NOERROR) error_ = waveOutWrite(device_, &header_, sizeof header_);
  if (error_ != MMSYSERR_NOERROR) {
    // Leaves error_ alone, so the device's code survives.
    ReleaseDevice();
    return false;
  }
  // With CALLBACK_NULL nobody reports the end of the sound, so playing_ stays true until the
  // device is released and Position() works from the clock.
  playing_ = true;
  startedAt_ = Application().Clock().Now();
  return true;
}

void TMediaPlayer::ReleaseDevice() {
  if (!device_) return;
  // Reset comes first because a buffer still queued can be neither unprepared nor closed over.
  waveOutReset(device_);
  waveOutUnprepareHeader(device_, &header_, sizeof header_);
  waveOutClose(device_);
  device_ = nullptr;
  playing_ = false;
}

void TMediaPlayer::Stop() { ReleaseDevice(); }

void TMediaPlayer::Close() {
  ReleaseDevice();
  samples_.clear();
}

uint64_t TMediaPlayer::Length() const {
  // 88200 bytes at 44100 bytes per second give 2000 ms; the 64-bit factor keeps the product from
  // overflowing.
  return IsOpen() ? samples_.size() * 1000ull / format_.nAvgBytesPerSec : 0;
}

uint64_t TMediaPlayer::Position() const {
  if (!playing_) return 0;
  return std::min(Length(), Application().Clock().Now() - startedAt_);
}

}  // namespace ui
