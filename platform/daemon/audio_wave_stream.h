// An open wave-in or wave-out device of this process: its buffer queue and
// the thread that fills (records) or drains (plays) the buffers in real time
// scaled by the machine's time scale, and reports each done buffer through
// the callback the device was opened with.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio.h"

namespace platform::audio {

// PCM, 1 or 2 channels, 8 or 16 bits, 8000..48000 samples per second, with
// block align and byte rate that agree.
bool SupportedFormat(const WAVEFORMATEX* format);
// Checks the callback kind of an open call: MMSYSERR_NOERROR or why not.
MMRESULT CheckCallback(DWORD flags, DWORD_PTR callback);

class WaveStream {
 public:
  enum class Direction { Capture, Playback };
  // `source` is the capture endpoint's guid, or the sink file for playback.
  WaveStream(Direction direction, void* handle, const WAVEFORMATEX& format, DWORD_PTR callback,
             DWORD_PTR instance, DWORD flags, std::string source);
  // Ends the thread; reports the close message.
  ~WaveStream();
  // Ends the thread without a word (the process is ending).
  void Halt();
  WaveStream(const WaveStream&) = delete;
  WaveStream& operator=(const WaveStream&) = delete;

  // Reports the open message; called once the handle is known to the caller.
  void Opened();
  MMRESULT Prepare(LPWAVEHDR header, UINT size);
  MMRESULT Unprepare(LPWAVEHDR header, UINT size);
  // waveInAddBuffer / waveOutWrite.
  MMRESULT Queue(LPWAVEHDR header, UINT size);
  MMRESULT Start();
  MMRESULT Stop();
  MMRESULT Reset();
  bool Busy();  // buffers are queued
  bool OnOwnThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  Direction Kind() const { return direction_; }

 private:
  using Clock = std::chrono::steady_clock;
  void Run();
  void RunCapture(std::unique_lock<std::mutex>& lock);
  void RunPlayback(std::unique_lock<std::mutex>& lock);
  // Marks the header done and reports it; called without the lock.
  void Done(LPWAVEHDR header);
  void Notify(UINT message, DWORD_PTR param);
  Clock::duration Duration(uint64_t frames) const;

  const Direction direction_;
  void* const handle_;
  const WAVEFORMATEX format_;
  const DWORD_PTR callback_;
  const DWORD_PTR instance_;
  const DWORD flags_;
  const std::string source_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<LPWAVEHDR> queue_;
  bool running_ = false;  // capture: started and not stopped
  bool closing_ = false;
  uint64_t generation_ = 0;      // bumped by start, stop and reset: work of an older one is dropped
  Clock::time_point start_;      // capture: when this run started
  uint64_t framesThisRun_ = 0;   // frames of this run recorded (or lost) so far
  bool starved_ = false;         // capture ran with no buffer: what came meanwhile is lost
  int64_t position_ = 0;         // frames recorded since the device was opened
  LPWAVEHDR playing_ = nullptr;  // playback: the buffer whose time is running
  Clock::time_point playedUntil_;
  std::string playbackFilter_;  // playback: the headset equalizer's memory, "" after a reset
  std::thread thread_;
};

// The open wave devices of this process by handle.
class WaveStreams {
 public:
  static void* NewHandle();
  static void Add(void* handle, std::shared_ptr<WaveStream> stream);
  // nullptr for a handle that is not an open device of that direction.
  static std::shared_ptr<WaveStream> Find(void* handle, WaveStream::Direction direction);
  static void Remove(void* handle);
};

// The checks and steps shared by waveInClose and waveOutClose.
MMRESULT CloseStream(void* handle, WaveStream::Direction direction);

}  // namespace platform::audio
