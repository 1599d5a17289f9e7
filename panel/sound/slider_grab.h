// A slider held by the mouse: which one (by tag), where its picture and the
// cursor were when the button went down; the slider then follows the
// cursor's vertical moves.
#pragma once

#include "ui/graphic_controls.h"

namespace panel {

class SliderGrab {
 public:
  void Take(int tag, const ui::TImage& slider, int cursorY) {
    tag_ = tag;
    startTop_ = slider.Top();
    startCursorY_ = cursorY;
  }
  void Release() { tag_ = 0; }
  bool Held() const { return tag_ != 0; }
  int Tag() const { return tag_; }
  // The slider's row for the cursor at `cursorY`, before any clamping.
  int TopFor(int cursorY) const { return startTop_ + cursorY - startCursorY_; }

 private:
  int tag_ = 0;
  int startTop_ = 0;
  int startCursorY_ = 0;
};

}  // namespace panel
