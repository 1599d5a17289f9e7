// The Bee test on the virtual 7.1 page: while its box is checked bee.wav
// plays in a loop and one virtual source, the bee with every speaker on it,
// circles the listener once every 3.6 s. Unchecking puts the speakers back
// where they were.
#pragma once

#include "panel/sound/sound_window.h"
#include "panel/sound/virtual71.h"
#include "ui/graphic_controls.h"
#include "ui/media_player.h"
#include "ui/timer.h"

namespace panel {

class BeeTest {
 public:
  BeeTest(SoundWindow& window, const SoundSettings& settings, Virtual71& virtual71);

  // BeeCheckBox: the test on or off.
  void SetChecked(bool checked);
  bool Checked() const { return checked_; }
  // BeeTimer (10 ms): the bee and the speakers one step further.
  void AdvanceBee();
  // BeePlayTimer (100 ms): the sound again once it has played through.
  void LoopSound();
  // Construction hides the bee; destruction closes the sound.
  void HidePicture();
  void CloseSound();

 private:
  template <class Component>
  Component* Find(const wchar_t* name) const {
    return dynamic_cast<Component*>(window_.Form().FindComponent(name));
  }
  void PlaceBee();

  SoundWindow& window_;
  const SoundSettings& settings_;
  Virtual71& virtual71_;
  bool checked_ = false;
  SpeakerPolar bee_;
  SpeakerPolars saved_{};
};

}  // namespace panel
