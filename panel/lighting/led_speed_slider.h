// One LED speed slider (breathe, rainbow or multi-breathe): a picture
// dragged along its bar that sets its effect's speed and remembers where it
// stands. Cursor positions are in form coordinates; only their movement
// counts.
#pragma once

#include <atomic>
#include <string>

#include "panel/lighting/led_speed.h"
#include "panel/sound/sound_window.h"

namespace panel {

// The offset the slider picture is drawn at when it is off its bar's left end.
inline constexpr int kLedSliderDrawOffset = 3;

class LedSpeedSlider {
 public:
  // `stem` names the controls: stem + "SliderImage" on stem + "BarImage".
  LedSpeedSlider(SoundWindow& window, const std::wstring& stem, std::atomic<int>& speed,
                 std::atomic<int>& position, const std::atomic<int>& fastRight);

  void Press(int cursorX);
  void DragTo(int cursorX);
  void Release() { dragging_ = false; }
  bool Dragging() const { return dragging_; }

  // The speed read back from where the picture stands.
  void ReadSpeed();
  // The picture at the stored position, but not left of its bar.
  void PlaceAtPosition();

 private:
  ui::TImage* Slider() const;
  ui::TImage* Bar() const;
  LedSliderTrack Track() const;

  SoundWindow& window_;
  std::wstring sliderName_;
  std::wstring barName_;
  std::atomic<int>& speed_;
  std::atomic<int>& position_;
  const std::atomic<int>& fastRight_;
  LedSliderTrack track_;
  int startLeft_ = 0;
  int startCursor_ = 0;
  bool dragging_ = false;
};

}  // namespace panel
