// Machine time. Every wait of the programs goes through a Clock, so a machine
// with a small time scale runs the specified waits quickly, and unit tests
// use a manual clock that never really waits.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace base {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of machine time; monotonic.
  virtual uint64_t Now() const = 0;
  // Waits `milliseconds` of machine time.
  virtual void Sleep(uint64_t milliseconds) = 0;
};

// Machine time is real time.
class RealClock : public Clock {
 public:
  uint64_t Now() const override;
  void Sleep(uint64_t milliseconds) override;
};

// Machine time runs 1/scale times as fast as real time: Sleep(ms) really
// waits ms × scale, and Now() advances by real elapsed time / scale. At scale
// 0.01 a 9 s wait takes 90 ms and Now() moves on by 9 s. Now() starts at the
// real monotonic time of construction. A scale that is not a positive finite
// number is taken as 1; smaller scales than kMinimumScale are raised to it.
class ScaledClock : public Clock {
 public:
  static constexpr double kMinimumScale = 1e-6;
  explicit ScaledClock(double scale);
  double Scale() const { return scale_; }
  uint64_t Now() const override;
  void Sleep(uint64_t milliseconds) override;

 private:
  double scale_;
  std::chrono::steady_clock::time_point start_;
  uint64_t startMilliseconds_;
};

// Time moves only when told: Sleep advances it at once.
class ManualClock : public Clock {
 public:
  explicit ManualClock(uint64_t start = 0) : now_(start) {}
  uint64_t Now() const override { return now_.load(); }
  void Sleep(uint64_t milliseconds) override { Advance(milliseconds); }
  void Advance(uint64_t milliseconds) { now_.fetch_add(milliseconds); }
  // Setting it back is allowed for tests; programs only ever see it grow.
  void Set(uint64_t milliseconds) { now_.store(milliseconds); }

 private:
  std::atomic<uint64_t> now_;
};

}  // namespace base
