/*
 * Reads or sets one mixer control of the capture device with the given IDs. MixerControl gets the
 * device's description, opens the mixers in turn until one has a wave-in line whose name matches,
 * and passes that line to ReadOrSet, which finds the control on the line or on one of its sources
 * and transfers a single value. Nothing is kept between calls: an opened mixer is closed before
 * the next is tried or the result returned.
 */
#include "panel/sound/mic_mixer.h"

#include <algorithm>
#include <string>

#include "base/text.h"
#include "panel/core/capture_endpoint.h"
#include "platform/audio.h"

namespace panel {
namespace {

HMIXEROBJ AsObject(HMIXER mixer) { return reinterpret_cast<HMIXEROBJ>(mixer); }

// Each control has a read kind and, one higher, a set kind, so halving gives the control: 2 and 3
// give 1, the mute; 4 and 5 give 2, the boost, which is looked for as a MUX control.
DWORD ControlType(int kind) {
  switch (kind / 2) {
    case 0:
      return MIXERCONTROL_CONTROLTYPE_VOLUME;
    case 1:
      return MIXERCONTROL_CONTROLTYPE_MUTE;
    default:
      return MIXERCONTROL_CONTROLTYPE_MUX;
  }
}

// The line's control of that type; false when it has none.
bool FindControl(HMIXER mixer, DWORD lineId, DWORD type, MIXERCONTROLW* control) {
  *control = {};
  control->cbStruct = sizeof(*control);
  MIXERLINECONTROLSW controls{};
  controls.cbStruct = sizeof(controls);
  controls.dwLineID = lineId;
  controls.dwControlType = type;
  // Asking by type fills one MIXERCONTROLW, so the count is 1 and pamxctrl points at a single
  // structure.
  controls.cControls = 1;
  controls.cbmxctrl = sizeof(*control);
  controls.pamxctrl = control;
  return mixerGetLineControlsW(AsObject(mixer), &controls,
                               MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) == MMSYSERR_NOERROR;
}

// The control on the wave-in line itself, else on its first microphone (or
// undefined) source that has it.
bool FindLineControl(HMIXER mixer, const MIXERLINEW& destination, DWORD type, MIXERCONTROLW* control) {
  if (FindControl(mixer, destination.dwLineID, type, control)) return true;
  for (DWORD source = 0; source < destination.cConnections; ++source) {
    MIXERLINEW line{};
    line.cbStruct = sizeof(line);
    line.dwDestination = destination.dwDestination;
    line.dwSource = source;
    if (mixerGetLineInfoW(AsObject(mixer), &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE) !=
        MMSYSERR_NOERROR)
      continue;
    if (line.dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE &&
        line.dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED)
      continue;
    if (FindControl(mixer, line.dwLineID, type, control)) return true;
  }
  return false;
}

// The names agree over the shorter of the two, without regard to case.
bool NamesMatch(std::wstring_view lineName, std::wstring_view description) {
  // "Microphone (US" and "microphone (USB Audio)" match, as only the first 14 characters are
  // compared.
  const size_t length = std::min(lineName.size(), description.size());
  return base::EqualsIgnoreCase(lineName.substr(0, length), description.substr(0, length));
}

int ReadOrSet(HMIXER mixer, int kind, const MIXERLINEW& destination, DWORD* value, DWORD* minimum,
              DWORD* maximum) {
  MIXERCONTROLW control;
  if (!FindLineControl(mixer, destination, ControlType(kind), &control)) return 0;
  // Loaded from *value even for a read, so callers must initialise it; a read then overwrites it.
  MIXERCONTROLDETAILS_UNSIGNED detail{*value};
  MIXERCONTROLDETAILS details{};
  details.cbStruct = sizeof(details);
  details.dwControlID = control.dwControlID;
  // One channel makes the mixer treat all channels of the line as one value.
  details.cChannels = 1;
  details.cbDetails = sizeof(detail);
  details.paDetails = &detail;
  const bool set = kind % 2 == 1;
  const DWORD flags =
      MIXER_OBJECTF_HMIXER | (set ? MIXER_SETCONTROLDETAILSF_VALUE : MIXER_GETCONTROLDETAILSF_VALUE);
  const MMRESULT result = set ? mixerSetControlDetails(AsObject(mixer), &details, flags)
                              : mixerGetControlDetailsW(AsObject(mixer), &details, flags);
  // A refused call leaves *value and the bounds as they were.
  if (result != MMSYSERR_NOERROR) return 0;
  if (!set) {
    *value = detail.dwValue;
    if (minimum) *minimum = control.Bounds.dwMinimum;
    if (maximum) *maximum = control.Bounds.dwMaximum;
  }
  return 1;
}

}  // namespace

int MixerControl(int kind, DWORD* value, DWORD* minimum, DWORD* maximum, WORD vendorId, WORD productId) {
  std::wstring description;
  if (!FindCaptureDeviceDescription(vendorId, productId, &description)) return 0;
  const UINT mixers = mixerGetNumDevs();
  for (UINT id = 0; id < mixers; ++id) {
    HMIXER mixer = nullptr;
    if (mixerOpen(&mixer, id, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR) continue;
    MIXERLINEW destination{};
    destination.cbStruct = sizeof(destination);
    destination.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
    const bool matches =
        mixerGetLineInfoW(AsObject(mixer), &destination,
                          MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) == MMSYSERR_NOERROR &&
        NamesMatch(destination.szName, description);
    const int result = matches ? ReadOrSet(mixer, kind, destination, value, minimum, maximum) : 0;
    mixerClose(mixer);
    // The first matching mixer decides, even when it lacks the control and the result is 0.
    if (matches) return result;
  }
  return 0;
}

}  // namespace panel
