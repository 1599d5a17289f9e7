/*
 * Checks a clock that moves on command, one that runs at a scale of real time and one that follows
 * real time, with times in milliseconds. A helper measures the real length of a Sleep on
 * steady_clock, so the clock under test is not its own judge of how long it waited. The tests
 * compare that length with the change in Now().
 */
#include "base/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

Milliseconds RealTimeOf(base::Clock& clock, uint64_t sleep) {
  const auto start = std::chrono::steady_clock::now();
  clock.Sleep(sleep);
  return std::chrono::steady_clock::now() - start;
}

TEST(ClockTest, ManualClockMovesOnlyWhenTold) {
  base::ManualClock clock(1000);
  EXPECT_EQ(clock.Now(), 1000u);
  // Sleep adds its argument to the manual time: 1000 + 9000 is the 10000 expected next.
  EXPECT_LT(RealTimeOf(clock, 9000).count(), 50.0);  // never really waits
  EXPECT_EQ(clock.Now(), 10000u);
  clock.Advance(5);
  EXPECT_EQ(clock.Now(), 10005u);
  clock.Set(7);
  EXPECT_EQ(clock.Now(), 7u);
}

// Four threads add 10000 each; one lost update would leave the total under 40000.
TEST(ClockTest, ManualClockIsSafeAcrossThreads) {
  base::ManualClock clock;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&clock] {
      for (int i = 0; i < 10000; ++i) clock.Sleep(1);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(clock.Now(), 40000u);
}

TEST(ClockTest, ScaledClockShortensWaitsAndStretchesTime) {
  base::ScaledClock clock(0.001);
  const uint64_t before = clock.Now();
  // 3000 ms at scale 0.001 is 3 ms of real waiting, while Now() still moves on by the full 3000.
  const Milliseconds real = RealTimeOf(clock, 3000);
  const uint64_t after = clock.Now();
  EXPECT_GE(real.count(), 3.0);
  EXPECT_LT(real.count(), 1000.0);  // far from the 3 s asked for
  EXPECT_GE(after - before, 3000u);
}

TEST(ClockTest, ScaledClockStartsAtRealTime) {
  base::RealClock real;
  base::ScaledClock scaled(0.5);
  const uint64_t difference =
      scaled.Now() > real.Now() ? scaled.Now() - real.Now() : real.Now() - scaled.Now();
  EXPECT_LT(difference, 100u);
}

TEST(ClockTest, ScaledClockTakesUnusableScalesAsRealTimeOrItsMinimum) {
  // Zero, negative, NaN and infinite scales fall back to 1.0, whereas 1e-12 is positive and finite
  // and is raised to the minimum.
  for (double scale : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(base::ScaledClock(scale).Scale(), 1.0) << scale;
  }
  EXPECT_EQ(base::ScaledClock(1e-12).Scale(), base::ScaledClock::kMinimumScale);
  EXPECT_EQ(base::ScaledClock(0.25).Scale(), 0.25);
}

TEST(ClockTest, RealClockIsMonotonicAndWaits) {
  base::RealClock clock;
  const uint64_t before = clock.Now();
  EXPECT_GE(RealTimeOf(clock, 2).count(), 2.0);
  EXPECT_GE(clock.Now(), before + 2);
}

}  // namespace
