// Sound on the machine: wave-in capture from the microphones the device stack
// announced, wave-out playback, the legacy mixer view of each microphone, and
// the enumeration of sound capture devices. The endpoint interfaces of Vista
// and later are in platform/mmdevice.h.
//
// Capture devices are the present devices with a capture function (a headset,
// a webcam's microphone), in arrival order; wave-in device n, mixer n and
// capture device n are the same device. WAVE_MAPPER records from the default
// recording device: the one that arrived last. Recorded samples come from the
// machine's microphone signal (`kvmachine mic-signal`), scaled by the
// endpoint's volume and silent while it is muted, delivered in real time
// scaled by the machine's time scale.
//
// Playback goes to one built-in device, "Speakers (High Definition Audio Device)":
// every buffer written is appended, as it starts playing, to the machine's
// run/wave-out.pcm (raw samples in the format it was opened with), after the
// plugged headset's equalizer while that is on, and is done once its playing
// time has passed.
//
// Buffer completion is reported as Windows does: WHDR_DONE is set, then the
// callback of the open call runs (CALLBACK_FUNCTION, on a thread of the
// device), the event is set (CALLBACK_EVENT) or MM_WIM_DATA / MM_WOM_DONE is
// posted to the window (CALLBACK_WINDOW) with the header in lParam.
// CALLBACK_THREAD is not supported (MMSYSERR_NOTSUPPORTED). The mixer sends no
// line-change messages.
#pragma once

#include <string>
#include <vector>

#include "platform/guid.h"
#include "platform/session.h"
#include "platform/win_types.h"

using MMRESULT = UINT;
using MMVERSION = UINT;
using UINT_PTR = uintptr_t;
using LPSTR = char*;

struct HWAVEIN__;
using HWAVEIN = HWAVEIN__*;
using LPHWAVEIN = HWAVEIN*;
struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
using LPHWAVEOUT = HWAVEOUT*;
struct HMIXER__;
using HMIXER = HMIXER__*;
using LPHMIXER = HMIXER*;
struct HMIXEROBJ__;
using HMIXEROBJ = HMIXEROBJ__*;
struct HDRVR__;
using HDRVR = HDRVR__*;

// The callback of CALLBACK_FUNCTION: (handle, message, instance, param1, param2).
using DRVCALLBACK = void(HDRVR, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);
using LPDRVCALLBACK = DRVCALLBACK*;
using LPWAVECALLBACK = DRVCALLBACK*;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMSYSERR_HANDLEBUSY = 12;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;
constexpr MMRESULT MIXERR_INVALLINE = 1024;
constexpr MMRESULT MIXERR_INVALCONTROL = 1025;
constexpr MMRESULT MIXERR_INVALVALUE = 1026;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFF;
constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;

constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_WINDOW = 0x00010000;
constexpr DWORD CALLBACK_THREAD = 0x00020000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;
constexpr DWORD CALLBACK_EVENT = 0x00050000;

constexpr UINT MM_WOM_OPEN = 0x3BB;
constexpr UINT MM_WOM_CLOSE = 0x3BC;
constexpr UINT MM_WOM_DONE = 0x3BD;
constexpr UINT MM_WIM_OPEN = 0x3BE;
constexpr UINT MM_WIM_CLOSE = 0x3BF;
constexpr UINT MM_WIM_DATA = 0x3C0;
constexpr UINT WOM_OPEN = MM_WOM_OPEN;
constexpr UINT WOM_CLOSE = MM_WOM_CLOSE;
constexpr UINT WOM_DONE = MM_WOM_DONE;
constexpr UINT WIM_OPEN = MM_WIM_OPEN;
constexpr UINT WIM_CLOSE = MM_WIM_CLOSE;
constexpr UINT WIM_DATA = MM_WIM_DATA;

constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_BEGINLOOP = 0x04;
constexpr DWORD WHDR_ENDLOOP = 0x08;
constexpr DWORD WHDR_INQUEUE = 0x10;

constexpr UINT MAXPNAMELEN = 32;
constexpr UINT MIXER_SHORT_NAME_CHARS = 16;
constexpr UINT MIXER_LONG_NAME_CHARS = 64;

struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
using LPCWAVEFORMATEX = const WAVEFORMATEX*;

struct WAVEHDR {
  LPSTR lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};
using LPWAVEHDR = WAVEHDR*;

struct WAVEINCAPSW {
  WORD wMid;
  WORD wPid;
  MMVERSION vDriverVersion;
  WCHAR szPname[MAXPNAMELEN];
  DWORD dwFormats;
  WORD wChannels;
  WORD wReserved1;
};
using LPWAVEINCAPSW = WAVEINCAPSW*;

struct WAVEOUTCAPSW {
  WORD wMid;
  WORD wPid;
  MMVERSION vDriverVersion;
  WCHAR szPname[MAXPNAMELEN];
  DWORD dwFormats;
  WORD wChannels;
  WORD wReserved1;
  DWORD dwSupport;
};
using LPWAVEOUTCAPSW = WAVEOUTCAPSW*;

// Formats the devices take: PCM, mono or stereo, 8 or 16 bits, 8000 to
// 48000 samples per second; anything else is WAVERR_BADFORMAT.
constexpr DWORD WAVE_FORMAT_1M08 = 0x00000001;
constexpr DWORD WAVE_FORMAT_1M16 = 0x00000004;
constexpr DWORD WAVE_FORMAT_4M16 = 0x00000400;
constexpr DWORD WAVE_FORMAT_4S16 = 0x00000800;

// Wave-in. A name longer than the caps' szPname is cut (MAXPNAMELEN - 1
// characters). Opening fails with MMSYSERR_BADDEVICEID for a device that is
// not present (WAVE_MAPPER without any microphone: MMSYSERR_NODRIVER).
// A device unplugged while recording delivers nothing more.
UINT waveInGetNumDevs();
MMRESULT waveInGetDevCapsW(UINT_PTR deviceId, LPWAVEINCAPSW caps, UINT capsSize);
MMRESULT waveInOpen(LPHWAVEIN waveIn, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags);
// WAVERR_STILLPLAYING while buffers are queued; MMSYSERR_HANDLEBUSY from the
// device's own callback.
MMRESULT waveInClose(HWAVEIN waveIn);
MMRESULT waveInPrepareHeader(HWAVEIN waveIn, LPWAVEHDR header, UINT headerSize);
MMRESULT waveInUnprepareHeader(HWAVEIN waveIn, LPWAVEHDR header, UINT headerSize);
MMRESULT waveInAddBuffer(HWAVEIN waveIn, LPWAVEHDR header, UINT headerSize);
MMRESULT waveInStart(HWAVEIN waveIn);
// Returns the buffer being filled with what it holds; empty buffers stay queued.
MMRESULT waveInStop(HWAVEIN waveIn);
// Stops and returns every queued buffer.
MMRESULT waveInReset(HWAVEIN waveIn);

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCapsW(UINT_PTR deviceId, LPWAVEOUTCAPSW caps, UINT capsSize);
MMRESULT waveOutOpen(LPHWAVEOUT waveOut, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutClose(HWAVEOUT waveOut);
MMRESULT waveOutPrepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT headerSize);
MMRESULT waveOutUnprepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT headerSize);
MMRESULT waveOutWrite(HWAVEOUT waveOut, LPWAVEHDR header, UINT headerSize);
// Ends playback at once and returns every queued buffer.
MMRESULT waveOutReset(HWAVEOUT waveOut);

// kernel32!Beep: a square-wave tone of `frequency` Hz (37–32767) for
// `duration` ms on the default wave-out device; returns when it has played.
BOOL Beep(DWORD frequency, DWORD duration);

// The legacy mixer: one per capture device, named after its description. Its
// one destination is the wave-in line (MIXERLINE_COMPONENTTYPE_DST_WAVEIN,
// named after the description) with the multiplexer control, which here
// switches the microphone's automatic gain control (0 or 1); its one source is
// the microphone line (MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, "Microphone")
// with the volume (0..65535, the endpoint's volume scalar) and mute controls.
// Every value is one unsigned number; the mixer shares its state with the
// endpoint interfaces.
struct MIXERCAPSW {
  WORD wMid;
  WORD wPid;
  MMVERSION vDriverVersion;
  WCHAR szPname[MAXPNAMELEN];
  DWORD fdwSupport;
  DWORD cDestinations;
};
using LPMIXERCAPSW = MIXERCAPSW*;

struct MIXERLINEW {
  DWORD cbStruct;
  DWORD dwDestination;
  DWORD dwSource;
  DWORD dwLineID;
  DWORD fdwLine;
  DWORD_PTR dwUser;
  DWORD dwComponentType;
  DWORD cChannels;
  DWORD cConnections;
  DWORD cControls;
  WCHAR szShortName[MIXER_SHORT_NAME_CHARS];
  WCHAR szName[MIXER_LONG_NAME_CHARS];
  struct {
    DWORD dwType;
    DWORD dwDeviceID;
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    WCHAR szPname[MAXPNAMELEN];
  } Target;
};
using LPMIXERLINEW = MIXERLINEW*;

struct MIXERCONTROLW {
  DWORD cbStruct;
  DWORD dwControlID;
  DWORD dwControlType;
  DWORD fdwControl;
  DWORD cMultipleItems;
  WCHAR szShortName[MIXER_SHORT_NAME_CHARS];
  WCHAR szName[MIXER_LONG_NAME_CHARS];
  union {
    struct {
      LONG lMinimum;
      LONG lMaximum;
    };
    struct {
      DWORD dwMinimum;
      DWORD dwMaximum;
    };
    DWORD dwReserved[6];
  } Bounds;
  union {
    DWORD cSteps;
    DWORD cbCustomData;
    DWORD dwReserved[6];
  } Metrics;
};
using LPMIXERCONTROLW = MIXERCONTROLW*;

struct MIXERLINECONTROLSW {
  DWORD cbStruct;
  DWORD dwLineID;
  union {
    DWORD dwControlID;
    DWORD dwControlType;
  };
  DWORD cControls;
  DWORD cbmxctrl;
  LPMIXERCONTROLW pamxctrl;
};
using LPMIXERLINECONTROLSW = MIXERLINECONTROLSW*;

struct MIXERCONTROLDETAILS {
  DWORD cbStruct;
  DWORD dwControlID;
  DWORD cChannels;
  union {
    HWND hwndOwner;
    DWORD cMultipleItems;
  };
  DWORD cbDetails;
  LPVOID paDetails;
};
using LPMIXERCONTROLDETAILS = MIXERCONTROLDETAILS*;

struct MIXERCONTROLDETAILS_UNSIGNED {
  DWORD dwValue;
};
struct MIXERCONTROLDETAILS_BOOLEAN {
  LONG fValue;
};

constexpr DWORD MIXER_OBJECTF_HANDLE = 0x80000000;
constexpr DWORD MIXER_OBJECTF_MIXER = 0x00000000;
constexpr DWORD MIXER_OBJECTF_HMIXER = MIXER_OBJECTF_HANDLE | MIXER_OBJECTF_MIXER;
constexpr DWORD MIXER_OBJECTF_WAVEIN = 0x20000000;
constexpr DWORD MIXER_OBJECTF_HWAVEIN = MIXER_OBJECTF_HANDLE | MIXER_OBJECTF_WAVEIN;

constexpr DWORD MIXER_GETLINEINFOF_DESTINATION = 0x0;
constexpr DWORD MIXER_GETLINEINFOF_SOURCE = 0x1;
constexpr DWORD MIXER_GETLINEINFOF_LINEID = 0x2;
constexpr DWORD MIXER_GETLINEINFOF_COMPONENTTYPE = 0x3;
constexpr DWORD MIXER_GETLINEINFOF_QUERYMASK = 0xF;
constexpr DWORD MIXER_GETLINECONTROLSF_ALL = 0x0;
constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYID = 0x1;
constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYTYPE = 0x2;
constexpr DWORD MIXER_GETLINECONTROLSF_QUERYMASK = 0xF;
constexpr DWORD MIXER_GETCONTROLDETAILSF_VALUE = 0x0;
constexpr DWORD MIXER_GETCONTROLDETAILSF_QUERYMASK = 0xF;
constexpr DWORD MIXER_SETCONTROLDETAILSF_VALUE = 0x0;
constexpr DWORD MIXER_SETCONTROLDETAILSF_QUERYMASK = 0xF;

constexpr DWORD MIXERLINE_LINEF_ACTIVE = 0x00000001;
constexpr DWORD MIXERLINE_LINEF_SOURCE = 0x80000000;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_WAVEIN = 7;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED = 0x1000;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE = 0x1003;
constexpr DWORD MIXERLINE_TARGETTYPE_WAVEIN = 2;

constexpr DWORD MIXERCONTROL_CONTROLF_UNIFORM = 0x00000001;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MUTE = 0x20010002;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MUX = 0x70010001;

UINT mixerGetNumDevs();
MMRESULT mixerGetDevCapsW(UINT_PTR mixerId, LPMIXERCAPSW caps, UINT capsSize);
// MIXER_OBJECTF_MIXER or _WAVEIN pick the device by number (MMSYSERR_BADDEVICEID
// for one that is not present); a callback is accepted and never called.
MMRESULT mixerOpen(LPHMIXER mixer, UINT mixerId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT mixerClose(HMIXER mixer);
// `object` is an HMIXER (MIXER_OBJECTF_HMIXER) or a mixer number
// (MIXER_OBJECTF_MIXER). A mixer whose device is gone: MMSYSERR_NODRIVER.
MMRESULT mixerGetLineInfoW(HMIXEROBJ object, LPMIXERLINEW line, DWORD flags);
MMRESULT mixerGetLineControlsW(HMIXEROBJ object, LPMIXERLINECONTROLSW controls, DWORD flags);
MMRESULT mixerGetControlDetailsW(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags);
MMRESULT mixerSetControlDetails(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags);

// DirectSound capture enumeration: first the "Primary Sound Capture Driver"
// with a null GUID and an empty module, then each capture device with its
// GUID, description and module (its endpoint id). Stops when the callback
// returns FALSE. DSERR_NODRIVER is never returned: no device is no callback.
using LPDSENUMCALLBACKW = BOOL (*)(LPGUID guid, LPCWSTR description, LPCWSTR module, LPVOID context);
HRESULT DirectSoundCaptureEnumerateW(LPDSENUMCALLBACKW callback, LPVOID context);

namespace platform {

// What the DirectSound private property set tells of a capture device,
// including the device interface path ("\\?\USB#VID_7A3C&PID_721F&MI_00#…").
struct SoundCaptureDevice {
  GUID guid;
  std::wstring description;
  std::wstring module;
  std::wstring interfacePath;
};

// The present capture devices, in enumeration order; empty when the daemon
// cannot be reached.
std::vector<SoundCaptureDevice> EnumerateSoundCaptureDevices();

}  // namespace platform
