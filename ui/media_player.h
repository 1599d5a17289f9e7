// TMediaPlayer for WAV files: open reads the file, play sends its samples to
// the machine's wave-out device, close stops and lets the device go.
// Position and Length are milliseconds of the application's clock, as the
// wave-audio device reports them; Position stops at Length when the sound
// has played through. Failures do not raise: the call returns false and
// Error() holds the MMRESULT (MMSYSERR_INVALPARAM for an unreadable or
// non-PCM file, the device's code otherwise).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "ui/controls.h"

namespace ui {

class TMediaPlayer : public TComponent {
 public:
  explicit TMediaPlayer(TComponent* owner) : TComponent(owner) {}
  ~TMediaPlayer() override;
  const wchar_t* ClassName() const override { return L"TMediaPlayer"; }

  std::wstring FileName;
  bool Open();
  bool Play();
  void Stop();
  void Close();
  bool IsOpen() const { return !samples_.empty(); }
  uint64_t Position() const;
  uint64_t Length() const;
  MMRESULT Error() const { return error_; }

 private:
  void ReleaseDevice();
  std::vector<char> samples_;
  WAVEFORMATEX format_{};
  HWAVEOUT device_ = nullptr;
  WAVEHDR header_{};
  bool playing_ = false;
  uint64_t startedAt_ = 0;
  MMRESULT error_ = MMSYSERR_NOERROR;
};

}  // namespace ui
