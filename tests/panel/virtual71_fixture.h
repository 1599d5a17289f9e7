// The virtual 7.1 page on a machine with the headset and the real SDK: the
// speaker icons, the listener picture, the switches the features show and
// hide, the Bee test's controls and the timers, on the page window's form,
// with the features' steps as the main window runs them.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>

#include "panel/core/feature_steps.h"
#include "panel/sound/virtual71.h"
#include "tests/panel/sound_page_fixture.h"
#include "ui/timer.h"

namespace test {

class Virtual71Test : public SoundPageTest {
 protected:
  Virtual71Test();

  // Places every icon at `offsets` from the circle's centre (the channel's
  // offset, in the block's order) and takes them as the polar state.
  void PlaceIcons(const std::array<std::pair<int, int>, panel::kSpeakerChannels>& offsets);
  std::array<panel::IconPosition, panel::kSpeakerChannels> IconPositions() const;
  // The chip's last block, by channel name: distance and angle.
  std::map<std::string, std::pair<float, float>> ChipSpeakers();

  static constexpr int kCx = 470, kCy = 250, kRadius = 130;
  panel::Virtual71 virtual71{window, settings};
  ui::TTimer* timer = nullptr;
};

}  // namespace test
