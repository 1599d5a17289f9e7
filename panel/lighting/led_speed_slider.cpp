/*
 * Moves a slider picture along its bar and turns its place into a speed. Press records the track,
 * the picture's left edge and the cursor; DragTo works from these records and writes position and
 * speed into the shared state through references. The controls are looked up by name at each use,
 * so no pointer to them is kept.
 */
#include "panel/lighting/led_speed_slider.h"

#include <algorithm>

namespace panel {

LedSpeedSlider::LedSpeedSlider(SoundWindow& window, const std::wstring& stem, std::atomic<int>& speed,
                               std::atomic<int>& position, const std::atomic<int>& fastRight)
    : window_(window),
      sliderName_(stem + L"SliderImage"),
      barName_(stem + L"BarImage"),
      speed_(speed),
      position_(position),
      fastRight_(fastRight) {}

ui::TImage* LedSpeedSlider::Slider() const {
  return dynamic_cast<ui::TImage*>(window_.Form().FindComponent(sliderName_));
}

ui::TImage* LedSpeedSlider::Bar() const {
  return dynamic_cast<ui::TImage*>(window_.Form().FindComponent(barName_));
}

LedSliderTrack LedSpeedSlider::Track() const {
  const ui::TImage* slider = Slider();
  const ui::TImage* bar = Bar();
  if (!slider || !bar) return {};
  return {bar->Left(), bar->Width(), slider->Width()};
}

void LedSpeedSlider::Press(int cursorX) {
  const ui::TImage* slider = Slider();
  if (!slider) return;
  track_ = Track();
  startLeft_ = slider->Left();
  startCursor_ = cursorX;
  dragging_ = true;
}

void LedSpeedSlider::DragTo(int cursorX) {
  ui::TImage* slider = Slider();
  if (!dragging_ || !slider) return;
  // Started at left 100 with the cursor at 250, a move to 270 gives 120. The inner max keeps the
  // upper bound from falling below the lower one, which std::clamp requires, when the slider is
  // wider than its bar.
  const int x = std::clamp(startLeft_ + cursorX - startCursor_, track_.barLeft,
                           std::max(track_.barLeft, track_.RightEnd()));
  // The offset is for drawing only: x 60 is drawn at 63, but the speed comes from 60. The stored
  // position includes it, so PlaceAtPosition adds nothing.
  slider->SetLeft(x == track_.barLeft ? x : x + kLedSliderDrawOffset);
  position_ = slider->Left();
  speed_ = LedDragSpeed(track_, x, fastRight_ == 1);
}

void LedSpeedSlider::ReadSpeed() {
  if (const ui::TImage* slider = Slider()) speed_ = LedSpeedAt(Track(), slider->Left(), fastRight_ == 1);
}

void LedSpeedSlider::PlaceAtPosition() {
  ui::TImage* slider = Slider();
  const ui::TImage* bar = Bar();
  if (slider && bar) slider->SetLeft(std::max(position_.load(), bar->Left()));
}

}  // namespace panel
