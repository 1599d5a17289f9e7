// Wave-out: the machine's one playback device, whose sound goes to the
// machine's run/wave-out.pcm.
#include <algorithm>
#include <cstring>

#include "platform/daemon/audio_client.h"
#include "platform/daemon/audio_wave_stream.h"
#include "platform/machine.h"

using platform::audio::WaveStream;
using platform::audio::WaveStreams;

namespace {

// Passed to every lookup, so that a wave-in handle given to a wave-out function ends in
// MMSYSERR_INVALHANDLE.
constexpr auto kPlayback = WaveStream::Direction::Playback;
constexpr wchar_t kSpeakers[] = L"Speakers (High Definition Audio Device)";

std::shared_ptr<WaveStream> Find(HWAVEOUT waveOut) { return WaveStreams::Find(waveOut, kPlayback); }

}  // namespace

// The device exists exactly when the process has a current machine, the same test that the caps
// and open calls make.
UINT waveOutGetNumDevs() { return platform::CurrentMachine() ? 1 : 0; }

MMRESULT waveOutGetDevCapsW(UINT_PTR deviceId, LPWAVEOUTCAPSW caps, UINT capsSize) {
  if (!caps || capsSize < sizeof(WAVEOUTCAPSW)) return MMSYSERR_INVALPARAM;
  if (!platform::CurrentMachine()) return MMSYSERR_NODRIVER;
  // Index 0 and the mapper both mean the one device, so no index has to be worked out.
  if (deviceId != 0 && deviceId != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
  std::memset(caps, 0, sizeof(*caps));
  caps->wMid = 1;
  caps->wPid = 0x64;
  caps->vDriverVersion = 0x0A00;
  platform::audio::CopyName(kSpeakers, caps->szPname);
  // waveOutOpen does not consult this list: SupportedFormat decides there, and it also takes
  // formats not named here, such as the 8000 Hz mono that Beep uses.
  caps->dwFormats = WAVE_FORMAT_1M08 | WAVE_FORMAT_1M16 | WAVE_FORMAT_4M16 | WAVE_FORMAT_4S16;
  caps->wChannels = 2;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(LPHWAVEOUT waveOut, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
  if (!format) return MMSYSERR_INVALPARAM;
  if (const MMRESULT check = platform::audio::CheckCallback(flags, callback); check != MMSYSERR_NOERROR)
    return check;
  const platform::Machine* machine = platform::CurrentMachine();
  if (!machine) return MMSYSERR_NODRIVER;
  if (deviceId != 0 && deviceId != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
  if (!platform::audio::SupportedFormat(format)) return WAVERR_BADFORMAT;
  // A query has passed the same checks as a real open by now, and it returns before a missing
  // waveOut becomes an error.
  if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  if (!waveOut) return MMSYSERR_INVALPARAM;
  void* handle = WaveStreams::NewHandle();
  // For playback the last argument is the sink's path, not an endpoint guid. The stream appends to
  // that file, so sound from earlier opens stays in it.
  auto stream = std::make_shared<WaveStream>(kPlayback, handle, *format, callback, instance, flags,
                                             (machine->RunDir() / "wave-out.pcm").string());
  // The handle must be findable and stored for the caller before Opened runs the callback.
  WaveStreams::Add(handle, stream);
  *waveOut = static_cast<HWAVEOUT>(handle);
  stream->Opened();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT waveOut) { return platform::audio::CloseStream(waveOut, kPlayback); }

MMRESULT waveOutPrepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT headerSize) {
  const auto stream = Find(waveOut);
  return stream ? stream->Prepare(header, headerSize) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT headerSize) {
  const auto stream = Find(waveOut);
  return stream ? stream->Unprepare(header, headerSize) : MMSYSERR_INVALHANDLE;
}

// There is no separate start for playback: the stream's thread takes up a buffer as soon as it
// reaches the front of the queue.
MMRESULT waveOutWrite(HWAVEOUT waveOut, LPWAVEHDR header, UINT headerSize) {
  const auto stream = Find(waveOut);
  return stream ? stream->Queue(header, headerSize) : MMSYSERR_INVALHANDLE;
}

// Hands back every buffer still queued, the one playing included, on the calling thread.
MMRESULT waveOutReset(HWAVEOUT waveOut) {
  const auto stream = Find(waveOut);
  return stream ? stream->Reset() : MMSYSERR_INVALHANDLE;
}
