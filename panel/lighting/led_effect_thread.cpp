/*
 * Repeats the current lighting effect to the device from a background thread, once for each wake
 * of its event. Start creates the event before the thread that waits on it, and Stop closes it
 * only after the join, so Run never waits on a closed handle. A signal carries no data: mode,
 * speed and palette are read from the shared LedState when they are sent.
 */
#include "panel/lighting/led_effect_thread.h"

#include "panel/lighting/led_sends.h"
#include "platform/debug_output.h"
#include "platform/sync.h"

namespace panel {
namespace {

constexpr DWORD kSettleMs = 100;
constexpr DWORD kColourPauseMs = 10;

}  // namespace

void SendStartPalette(const LedState& state, DWORD before, DWORD after, const std::atomic<bool>* stop) {
  for (int slot = 1; slot <= kPaletteSize; ++slot) {
    if (stop && *stop) return;
    Sleep(before);
    SendLedPaletteColourWithRetry(slot, state.palette[slot - 1]);
    Sleep(after);
  }
}

void LedEffectThread::Start() {
  if (Running()) return;
  stopping_ = false;
  event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  thread_ = std::thread([this] { Run(); });
}

void LedEffectThread::Signal() {
  if (Running()) SetEvent(event_);
}

void LedEffectThread::Stop() {
  if (!Running()) return;
  stopping_ = true;
  // Set after stopping_, so the woken loop finds the flag and ends.
  SetEvent(event_);
  thread_.join();
  CloseHandle(event_);
  event_ = nullptr;
}

void LedEffectThread::Run() {
  while (true) {
    OutputDebugStringW(L"WaitForSingleObject");
    WaitForSingleObject(event_, INFINITE);
    if (stopping_) return;
    Sleep(kSettleMs);
    // Stop may have come during the pause.
    if (stopping_) return;
    if (state_.initMultiColor.exchange(false))
      SendStartPalette(state_, kColourPauseMs, kColourPauseMs, &stopping_);
    OutputDebugStringW(L"LEDEffectThread");
    SendEffect();
  }
}

void LedEffectThread::SendEffect() {
  const int mode = state_.deviceMode;
  // A mode without a stored speed gives null, and nothing is sent.
  if (const std::atomic<int>* speed = state_.SpeedOfMode(mode)) SendLedModeWithRetry(mode, *speed);
}

}  // namespace panel
