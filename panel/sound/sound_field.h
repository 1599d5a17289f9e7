// The sound-field effects: Nothing, Theater, Bathroom, Living room and Stone
// gallery, one of them selected. The filter driver carries them out; the
// page sends it the effect's mode and then switches effect processing on.
#pragma once

#include "panel/sound/sound_window.h"

namespace panel {

inline constexpr int kEffectNothing = 1;
inline constexpr int kFirstEffectTag = 16;  // effect 1; effect 5 is tag 20
inline constexpr int kLastEffectTag = 20;

class SoundField {
 public:
  explicit SoundField(SoundWindow& window) : window_(window) {}

  // The buttons with effect `effect` (1 to 5) down and its picture; any
  // other value shows every button up and keeps the picture.
  void ShowEffect(int effect);
  // Selected, shown and sent to the filter driver (mode, then enable);
  // the driver's answers change nothing here.
  void SelectEffect(int effect);

  int Current() const { return current_; }

 private:
  SoundWindow& window_;
  int current_ = kEffectNothing;
};

}  // namespace panel
