/*
 * Converts a slider's place on its bar into a speed, by way of a whole percentage of its travel.
 */
#include "panel/lighting/led_speed.h"

#include <algorithm>

namespace panel {
namespace {

constexpr int kMaxSpeed = 255;

int Percent(const LedSliderTrack& track, int left) {
  // Without travel there is nothing to divide by, and the place counts as 100 percent.
  return track.Travel() > 0 ? (left - track.barLeft) * 100 / track.Travel() : 100;
}

}  // namespace

int LedSpeedAt(const LedSliderTrack& track, int left, bool fastRight) {
  if (left == track.barLeft) return fastRight ? kMaxSpeed : 1;
  if (left == track.RightEnd()) return fastRight ? 1 : kMaxSpeed;
  // With the bar at 10 and a travel of 200, left 60 is 25 percent: 25 * 255 / 100 gives 63, or 192
  // with fastRight.
  const int value = std::clamp(Percent(track, left), 1, 100) * kMaxSpeed / 100;
  const int speed = fastRight ? kMaxSpeed - value : value;
  return speed == 0 ? 1 : speed;
}

int LedDragSpeed(const LedSliderTrack& track, int x, bool fastRight) {
  const int value = std::clamp(std::clamp(Percent(track, x), 1, 100) * kMaxSpeed / 100, 1, kMaxSpeed);
  if (!fastRight) return value;
  // A full 255 would turn into 0, below the lowest speed.
  return value == kMaxSpeed ? 1 : kMaxSpeed - value;
}

}  // namespace panel
