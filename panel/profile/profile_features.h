// What a profile holds, by the features that own it: the equalizer, 3D
// sound, the sound field, virtual 7.1, the lighting, noise cancellation and
// VoiceMagic, and the window for the LED switch and the page.
#pragma once

#include "panel/lighting/led_page.h"
#include "panel/sound/enc.h"
#include "panel/sound/equalizer.h"
#include "panel/sound/sound_3d.h"
#include "panel/sound/sound_field.h"
#include "panel/sound/sound_window.h"
#include "panel/sound/virtual71.h"
#include "panel/sound/voice_magic.h"

namespace panel {

struct ProfileFeatures {
  SoundWindow& window;
  const SoundSettings& settings;
  Equalizer& equalizer;
  Sound3D& sound3D;
  SoundField& soundField;
  Virtual71& virtual71;
  LedPage& led;
  NoiseCancellation& enc;
  VoiceMagic& voiceMagic;
};

}  // namespace panel
