/*
 * Chooses the microphone implementation by an exact match on the Windows class; every other value
 * gets the mixer.
 */
#include "panel/sound/mic_control.h"

#include "panel/core/os_class.h"
#include "panel/sound/mic_endpoint.h"
#include "panel/sound/mic_mixer.h"

namespace panel {

std::unique_ptr<MicControl> MakeMicControl(int osClass) {
  return osClass == kOsClassVistaOrLater ? MakeEndpointMic() : MakeMixerMic();
}

}  // namespace panel
