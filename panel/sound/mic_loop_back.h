// Monitor by software: the microphone recorded at 8000 Hz, 16 bits, mono
// into one 1 MiB buffer and what came in replayed on the default playback
// device once a second. It runs on a thread of its own, so switching it on
// or off never holds up the window; "RecordTest.pcm" in the current folder
// lives only while it runs.
#pragma once

#include <atomic>
#include <thread>

#include "platform/win_types.h"

namespace panel {

class LoopBack {
 public:
  LoopBack() = default;
  ~LoopBack() { Stop(); }
  LoopBack(const LoopBack&) = delete;
  LoopBack& operator=(const LoopBack&) = delete;

  // Nothing when it already runs.
  void Start();
  // Ends the thread after it has closed the devices and removed the file;
  // nothing (no file, no device touched) when it does not run.
  void Stop();
  bool Running() const { return thread_.joinable(); }

 private:
  void Run();

  std::thread thread_;
  HANDLE stop_ = nullptr;
};

}  // namespace panel
