// The legacy mixer view of each microphone: a wave-in destination line with
// the multiplexer (automatic gain control) and a microphone source line with
// volume and mute, all reading and writing the endpoint's state.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/daemon/audio_client.h"

using platform::audio::CaptureDevice;
using platform::audio::Control;
using platform::audio::CopyName;

namespace {

// The top four bits of the flags say what an HMIXEROBJ is: an open handle, a mixer number or a
// wave-in number. The low bits carry the query, so both fit in one argument.
constexpr DWORD kObjectTypeMask = 0xF0000000;
constexpr DWORD kDestinationLine = 0xFFFF0000;
constexpr DWORD kSourceLine = 0x00010000;
// The mixer's volume scale, to be converted to and from the daemon's millionths on each access.
constexpr DWORD kVolumeMaximum = 65535;

// One row describes a control to the application, with its id, line, type, names and range, and
// `control` names the daemon setting behind it.
struct ControlDef {
  DWORD id;
  DWORD line;
  DWORD type;
  const wchar_t* shortName;
  const wchar_t* name;
  DWORD maximum;
  DWORD steps;
  Control control;
};

// Rows of one line are returned in this order. FillLine states the number of controls on each line
// as a plain number, so a new row must be counted there too.
constexpr ControlDef kControls[] = {
    {1, kDestinationLine, MIXERCONTROL_CONTROLTYPE_MUX, L"AGC", L"Automatic Gain Control", 1, 1,
     Control::AutomaticGain},
    {2, kSourceLine, MIXERCONTROL_CONTROLTYPE_VOLUME, L"Volume", L"Microphone Volume", kVolumeMaximum, 100,
     Control::Volume},
    {3, kSourceLine, MIXERCONTROL_CONTROLTYPE_MUTE, L"Mute", L"Microphone Mute", 1, 1, Control::Mute},
};

// Guards both `handles` and `nextHandle`.
std::mutex handlesMutex;
std::map<HMIXER, std::string> handles;  // open mixer → its endpoint guid
uintptr_t nextHandle = 0x73000;         // above every mixer number, as mixerGetDevCapsW takes either

// The device behind a mixer object, as of now.
MMRESULT Resolve(HMIXEROBJ object, DWORD flags, CaptureDevice* device, DWORD* index) {
  // The list is fetched first, so an unreachable daemon gives MMSYSERR_NODRIVER even when the
  // handle or the flags are wrong.
  const auto devices = platform::audio::CaptureDevices();
  if (!devices) return MMSYSERR_NODRIVER;
  const DWORD kind = flags & kObjectTypeMask;
  if (kind == MIXER_OBJECTF_HMIXER) {
    // The guid is copied out so that the lock is not held during the search.
    std::string guid;
    {
      std::lock_guard lock(handlesMutex);
      const auto entry = handles.find(reinterpret_cast<HMIXER>(object));
      if (entry == handles.end()) return MMSYSERR_INVALHANDLE;
      guid = entry->second;
    }
    // A handle follows its device by guid, not by number: if it was opened on number 1 and device
    // 0 is then unplugged, it resolves to index 0. A device that is no longer listed gives
    // MMSYSERR_NODRIVER, though the handle stays open.
    for (size_t i = 0; i < devices->size(); ++i) {
      if ((*devices)[i].guid != guid) continue;
      *device = (*devices)[i];
      *index = static_cast<DWORD>(i);
      return MMSYSERR_NOERROR;
    }
    return MMSYSERR_NODRIVER;
  }
  if (kind != MIXER_OBJECTF_MIXER && kind != MIXER_OBJECTF_WAVEIN) return MMSYSERR_INVALFLAG;
  auto number = reinterpret_cast<uintptr_t>(object);
  // WAVE_MAPPER is -1 as a 32-bit value. The cast compares just those bits, so it matches whether
  // or not the caller extended the sign to pointer width. The mapper stands for the last device,
  // the default.
  if (kind == MIXER_OBJECTF_WAVEIN && static_cast<UINT>(number) == WAVE_MAPPER && !devices->empty())
    number = devices->size() - 1;
  if (number >= devices->size()) return MMSYSERR_BADDEVICEID;
  *device = (*devices)[number];
  *index = static_cast<DWORD>(number);
  return MMSYSERR_NOERROR;
}

void FillLine(const CaptureDevice& device, DWORD index, bool source, MIXERLINEW* line) {
  // The structure's size and the user value belong to the caller and have to survive the clearing.
  const DWORD size = line->cbStruct;
  const DWORD_PTR user = line->dwUser;
  std::memset(line, 0, sizeof(*line));
  line->cbStruct = size;
  line->dwUser = user;
  line->dwLineID = source ? kSourceLine : kDestinationLine;
  line->fdwLine = MIXERLINE_LINEF_ACTIVE | (source ? MIXERLINE_LINEF_SOURCE : 0);
  line->dwComponentType =
      source ? MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE : MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
  line->cChannels = 1;
  // The destination has one source line connected to it; the source has none.
  line->cConnections = source ? 0 : 1;
  // These have to agree with the rows of kControls: volume and mute on the source, gain control on
  // the destination.
  line->cControls = source ? 2 : 1;
  CopyName(source ? L"Microphone" : device.description, line->szShortName);
  CopyName(source ? L"Microphone" : device.description, line->szName);
  line->Target.dwType = MIXERLINE_TARGETTYPE_WAVEIN;
  // Lets an application find the wave-in device that belongs to this line; the index is the one
  // Resolve found on this call.
  line->Target.dwDeviceID = index;
  line->Target.wMid = 1;
  line->Target.wPid = 0x65;
  line->Target.vDriverVersion = 0x0A00;
  CopyName(device.description, line->Target.szPname);
}

void FillControl(const ControlDef& def, MIXERCONTROLW* control) {
  std::memset(control, 0, sizeof(*control));
  // The size written is that of the structure, not the caller's stride, which may be larger.
  control->cbStruct = sizeof(*control);
  control->dwControlID = def.id;
  control->dwControlType = def.type;
  // One value serves all channels, which is why Details accepts a channel count of one only.
  control->fdwControl = MIXERCONTROL_CONTROLF_UNIFORM;
  CopyName(def.shortName, control->szShortName);
  CopyName(def.name, control->szName);
  control->Bounds.dwMinimum = 0;
  control->Bounds.dwMaximum = def.maximum;
  control->Metrics.cSteps = def.steps;
}

const ControlDef* ControlById(DWORD id) {
  for (const ControlDef& def : kControls) {
    if (def.id == id) return &def;
  }
  return nullptr;
}

// The checks shared by reading and setting a value.
MMRESULT Details(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags, CaptureDevice* device,
                 const ControlDef** def) {
  // The structure is checked before the daemon is asked. The value is one 32-bit number for all
  // three controls, the multiplexer included, so a request with multiple items is refused.
  if (!details || details->cbStruct < sizeof(MIXERCONTROLDETAILS) || !details->paDetails ||
      details->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED) || details->cChannels != 1 ||
      details->cMultipleItems != 0)
    return MMSYSERR_INVALPARAM;
  DWORD index;
  if (const MMRESULT result = Resolve(object, flags, device, &index); result != MMSYSERR_NOERROR)
    return result;
  *def = ControlById(details->dwControlID);
  return *def ? MMSYSERR_NOERROR : MIXERR_INVALCONTROL;
}

MMRESULT FromWin32(DWORD error) { return error == ERROR_SUCCESS ? MMSYSERR_NOERROR : MMSYSERR_NODRIVER; }

}  // namespace

UINT mixerGetNumDevs() { return waveInGetNumDevs(); }

MMRESULT mixerGetDevCapsW(UINT_PTR mixerId, LPMIXERCAPSW caps, UINT capsSize) {
  if (!caps || capsSize < sizeof(MIXERCAPSW)) return MMSYSERR_INVALPARAM;
  CaptureDevice device;
  DWORD index;
  // Mixer numbers are small and handles start above 0x73000, so the size alone tells them apart: 0
  // is a number, 0x73008 a handle.
  const DWORD kind = mixerId > 0xFFFF ? MIXER_OBJECTF_HMIXER : MIXER_OBJECTF_MIXER;
  if (const MMRESULT result = Resolve(reinterpret_cast<HMIXEROBJ>(mixerId), kind, &device, &index);
      result != MMSYSERR_NOERROR)
    return result;
  std::memset(caps, 0, sizeof(*caps));
  caps->wMid = 1;
  caps->wPid = 0x68;
  caps->vDriverVersion = 0x0A00;
  CopyName(device.description, caps->szPname);
  caps->cDestinations = 1;
  return MMSYSERR_NOERROR;
}

MMRESULT mixerOpen(LPHMIXER mixer, UINT mixerId, DWORD_PTR, DWORD_PTR, DWORD flags) {
  if (!mixer) return MMSYSERR_INVALPARAM;
  CaptureDevice device;
  DWORD index;
  // An open handle is accepted in place of a number if the flags say so, and the new handle then
  // refers to the same device.
  if (const MMRESULT result = Resolve(reinterpret_cast<HMIXEROBJ>(static_cast<uintptr_t>(mixerId)),
                                      flags & kObjectTypeMask, &device, &index);
      result != MMSYSERR_NOERROR)
    return result == MMSYSERR_INVALHANDLE ? MMSYSERR_INVALFLAG : result;
  // Locked only after Resolve has returned: it takes the same mutex for a handle, and a std::mutex
  // locked twice on one thread can deadlock.
  std::lock_guard lock(handlesMutex);
  // Values only count upwards, so a closed handle does not come back to life as another mixer. The
  // first one given out is 0x73008.
  nextHandle += 8;
  *mixer = reinterpret_cast<HMIXER>(nextHandle);
  handles[*mixer] = device.guid;
  return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER mixer) {
  std::lock_guard lock(handlesMutex);
  // erase returns the number of entries removed, so closing a handle twice gives
  // MMSYSERR_INVALHANDLE.
  return handles.erase(mixer) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT mixerGetLineInfoW(HMIXEROBJ object, LPMIXERLINEW line, DWORD flags) {
  if (!line || line->cbStruct < sizeof(MIXERLINEW)) return MMSYSERR_INVALPARAM;
  CaptureDevice device;
  DWORD index;
  if (const MMRESULT result = Resolve(object, flags, &device, &index); result != MMSYSERR_NOERROR)
    return result;
  bool source;
  // The query reads its input fields from the same structure that FillLine overwrites, so the
  // choice of line is settled before anything is written.
  switch (flags & MIXER_GETLINEINFOF_QUERYMASK) {
    case MIXER_GETLINEINFOF_DESTINATION:
      // There is one destination with one source, so 0 is the only number accepted for either.
      if (line->dwDestination != 0) return MIXERR_INVALLINE;
      source = false;
      break;
    case MIXER_GETLINEINFOF_SOURCE:
      if (line->dwDestination != 0 || line->dwSource != 0) return MIXERR_INVALLINE;
      source = true;
      break;
    case MIXER_GETLINEINFOF_LINEID:
      if (line->dwLineID != kDestinationLine && line->dwLineID != kSourceLine) return MIXERR_INVALLINE;
      source = line->dwLineID == kSourceLine;
      break;
    case MIXER_GETLINEINFOF_COMPONENTTYPE:
      if (line->dwComponentType != MIXERLINE_COMPONENTTYPE_DST_WAVEIN &&
          line->dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE)
        return MIXERR_INVALLINE;
      source = line->dwComponentType == MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
      break;
    default:
      return MMSYSERR_INVALFLAG;
  }
  // Whichever way the line was named, the answer is filled in full, so the caller also learns its
  // id.
  FillLine(device, index, source, line);
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsW(HMIXEROBJ object, LPMIXERLINECONTROLSW controls, DWORD flags) {
  if (!controls || controls->cbStruct < sizeof(MIXERLINECONTROLSW) || !controls->pamxctrl ||
      controls->cbmxctrl < sizeof(MIXERCONTROLW))
    return MMSYSERR_INVALPARAM;
  CaptureDevice device;
  DWORD index;
  if (const MMRESULT result = Resolve(object, flags, &device, &index); result != MMSYSERR_NOERROR)
    return result;
  const DWORD query = flags & MIXER_GETLINECONTROLSF_QUERYMASK;
  // The id alone finds the control; the caller's line id is not checked but overwritten with the
  // control's own line.
  if (query == MIXER_GETLINECONTROLSF_ONEBYID) {
    const ControlDef* def = ControlById(controls->dwControlID);
    if (!def) return MIXERR_INVALCONTROL;
    controls->dwLineID = def->line;
    FillControl(*def, controls->pamxctrl);
    return MMSYSERR_NOERROR;
  }
  if (query != MIXER_GETLINECONTROLSF_ALL && query != MIXER_GETLINECONTROLSF_ONEBYTYPE)
    return MMSYSERR_INVALFLAG;
  if (controls->dwLineID != kDestinationLine && controls->dwLineID != kSourceLine) return MIXERR_INVALLINE;
  std::vector<const ControlDef*> onLine;
  for (const ControlDef& def : kControls) {
    if (def.line == controls->dwLineID) onLine.push_back(&def);
  }
  if (query == MIXER_GETLINECONTROLSF_ONEBYTYPE) {
    const auto match = std::find_if(onLine.begin(), onLine.end(), [&](const ControlDef* def) {
      // No line has two controls of one type, so the first match is the only one.
      return def->type == controls->dwControlType;
    });
    if (match == onLine.end()) return MIXERR_INVALCONTROL;
    FillControl(**match, controls->pamxctrl);
    return MMSYSERR_NOERROR;
  }
  // The caller must have asked for the line's exact number of controls, 2 on the source and 1 on
  // the destination, as the array is filled without a further check.
  if (controls->cControls != onLine.size()) return MMSYSERR_INVALPARAM;
  auto* out = reinterpret_cast<BYTE*>(controls->pamxctrl);
  for (const ControlDef* def : onLine) {
    FillControl(*def, reinterpret_cast<MIXERCONTROLW*>(out));
    // Steps by the caller's element size, which may be more than sizeof(MIXERCONTROLW).
    out += controls->cbmxctrl;
  }
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetailsW(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags) {
  CaptureDevice device;
  const ControlDef* def;
  if (const MMRESULT result = Details(object, details, flags, &device, &def); result != MMSYSERR_NOERROR)
    return result;
  if ((flags & MIXER_GETCONTROLDETAILSF_QUERYMASK) != MIXER_GETCONTROLDETAILSF_VALUE)
    return MMSYSERR_NOTSUPPORTED;
  platform::audio::EndpointLevels levels;
  if (const DWORD error = platform::audio::GetEndpointLevels(device.guid, &levels); error != ERROR_SUCCESS)
    return FromWin32(error);
  DWORD value = 0;
  switch (def->control) {
    case Control::Volume:
      // Computed in double because the product reaches about 6.5e10, too much for 32 bits. Half of
      // full scale, 500000, gives 32767.5 and rounds to 32768.
      value = static_cast<DWORD>(
          std::lround(static_cast<double>(levels.volume) * kVolumeMaximum / platform::audio::kFullScale));
      break;
    case Control::Mute:
      value = levels.mute;
      break;
    case Control::AutomaticGain:
      value = levels.automaticGain;
      break;
  }
  // The two switches go out through the same field, as 0 or 1.
  static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails)->dwValue = value;
  return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags) {
  CaptureDevice device;
  const ControlDef* def;
  if (const MMRESULT result = Details(object, details, flags, &device, &def); result != MMSYSERR_NOERROR)
    return result;
  if ((flags & MIXER_SETCONTROLDETAILSF_QUERYMASK) != MIXER_SETCONTROLDETAILSF_VALUE)
    return MMSYSERR_NOTSUPPORTED;
  // Values past the maximum are clamped, as the class driver does.
  DWORD value =
      std::min(static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails)->dwValue, def->maximum);
  // The limit is applied on the mixer's scale, before the conversion: 70000 becomes 65535 and then
  // 1000000, and 32768 becomes 500008, which reads back as 32768. The switches need no conversion,
  // since their maximum of 1 has already turned any nonzero value into 1.
  if (def->control == Control::Volume)
    value = static_cast<DWORD>(
        std::lround(static_cast<double>(value) * platform::audio::kFullScale / kVolumeMaximum));
  return FromWin32(platform::audio::SetEndpointControl(device.guid, def->control, value));
}
