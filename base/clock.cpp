#include "base/clock.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace base {
namespace {

uint64_t SteadyMilliseconds(std::chrono::steady_clock::time_point time) {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

// Waits are capped at about a century, far beyond any wait a program means,
// so that Sleep(UINT64_MAX) stays a very long wait instead of overflowing.
void SleepNanoseconds(double nanoseconds) {
  constexpr double kLongest = 3e18;
  std::this_thread::sleep_for(
      std::chrono::nanoseconds(static_cast<int64_t>(std::min(nanoseconds, kLongest))));
}

}  // namespace

uint64_t RealClock::Now() const { return SteadyMilliseconds(std::chrono::steady_clock::now()); }

void RealClock::Sleep(uint64_t milliseconds) { SleepNanoseconds(static_cast<double>(milliseconds) * 1e6); }

ScaledClock::ScaledClock(double scale)
    : scale_(!std::isfinite(scale) || scale <= 0 ? 1.0 : std::max(scale, kMinimumScale)),
      start_(std::chrono::steady_clock::now()),
      startMilliseconds_(SteadyMilliseconds(start_)) {}

uint64_t ScaledClock::Now() const {
  const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_);
  return startMilliseconds_ + static_cast<uint64_t>(elapsed.count() / scale_);
}

void ScaledClock::Sleep(uint64_t milliseconds) {
  // Rounded up, so that Now() has moved on by at least the wait afterwards.
  SleepNanoseconds(std::ceil(static_cast<double>(milliseconds) * scale_ * 1e6));
}

}  // namespace base
