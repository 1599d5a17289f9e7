// LEDEffectThread: sleeps on an auto-reset event and, 100 ms after each
// signal, re-sends the effect the device was last put in (breathe,
// rainbow or multi-breathe, with its speed); the first time it finds the
// start palette unsent it sends that too. Several signals before it wakes
// count as one. It is ended and joined before the device goes away, so it
// never writes to a closed device.
#pragma once

#include <atomic>
#include <thread>

#include "panel/lighting/led_state.h"
#include "platform/win_types.h"

namespace panel {

class LedEffectThread {
 public:
  explicit LedEffectThread(LedState& state) : state_(state) {}
  ~LedEffectThread() { Stop(); }
  LedEffectThread(const LedEffectThread&) = delete;
  LedEffectThread& operator=(const LedEffectThread&) = delete;

  void Start();
  // Nothing when the thread does not run.
  void Signal();
  // Wakes the thread to end and joins it; a send under way is finished.
  void Stop();
  bool Running() const { return thread_.joinable(); }

 private:
  void Run();
  void SendEffect();

  LedState& state_;
  std::thread thread_;
  HANDLE event_ = nullptr;
  std::atomic<bool> stopping_{false};
};

// Sends the palette's colours one by one with the pauses the device needs
// (`before` and `after` each in ms), unless `stop` is set.
void SendStartPalette(const LedState& state, DWORD before, DWORD after,
                      const std::atomic<bool>* stop = nullptr);

}  // namespace panel
