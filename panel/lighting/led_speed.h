// The speed an LED speed slider gives the device, 1 to 255: by where its
// picture stands on its bar, and while it is dragged. The value grows to the
// right, or to the left with the fast-right flag set.
#pragma once

namespace panel {

// Where a slider picture can stand: its bar's left edge and width, and
// the picture's width.
struct LedSliderTrack {
  int barLeft = 0;
  int barWidth = 0;
  int sliderWidth = 0;

  int Travel() const { return barWidth - sliderWidth; }
  int RightEnd() const { return barLeft + Travel(); }
};

// The speed of a slider whose picture stands at `left` (either end exactly
// gives 1 or 255).
int LedSpeedAt(const LedSliderTrack& track, int left, bool fastRight);
// The speed while the slider is dragged to `x`, between the ends.
int LedDragSpeed(const LedSliderTrack& track, int x, bool fastRight);

}  // namespace panel
