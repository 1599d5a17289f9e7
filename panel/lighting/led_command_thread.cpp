/*
 * A worker thread waits for a signal, lets a delay pass and calls send_. Both flags are changed
 * and tested under the mutex, so a signal given before the wait begins is not lost.
 */
#include "panel/lighting/led_command_thread.h"

#include <chrono>

#include "platform/debug_output.h"
#include "platform/sync.h"

namespace panel {
namespace {

constexpr double kSendDelayMs = 500;

}  // namespace

void LedCommandThread::Start() {
  if (Running()) return;
  {
    std::lock_guard lock(mutex_);
    signalled_ = false;
    stopping_ = false;
  }
  thread_ = std::thread([this] { Run(); });
}

void LedCommandThread::Signal() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  wake_.notify_one();
}

void LedCommandThread::Stop() {
  if (!Running()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void LedCommandThread::Run() {
  const auto delay = std::chrono::duration<double, std::milli>(kSendDelayMs * platform::MachineTimeScale());
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return signalled_ || stopping_; });
    // This wait tests only stopping_, so later signals do not restart the delay: signals at 0 and
    // 200 ms give one send at 500.
    if (wake_.wait_for(lock, delay, [this] { return stopping_; })) return;
    // The send below reads the state as it is now, so it answers every
    // signal given up to here.
    signalled_ = false;
    // Signal can take the mutex during the send, and its flag then causes another round.
    lock.unlock();
    OutputDebugStringW(L"LEDCommandThread");
    send_();
    lock.lock();
  }
}

}  // namespace panel
