// Wave-in: the microphones of the machine, recorded through WaveStream.
#include <cstring>

#include "platform/daemon/audio_client.h"
#include "platform/daemon/audio_wave_stream.h"

using platform::audio::WaveStream;
using platform::audio::WaveStreams;

namespace {

constexpr auto kCapture = WaveStream::Direction::Capture;

// The shared pointer keeps the stream alive for the length of a call even if another thread closes
// the handle meanwhile. A wave-out handle gives null here, since both directions share one table.
std::shared_ptr<WaveStream> Find(HWAVEIN waveIn) { return WaveStreams::Find(waveIn, kCapture); }

}  // namespace

// A failed device query counts as no devices; the functions below report it as MMSYSERR_NODRIVER
// instead.
UINT waveInGetNumDevs() {
  return static_cast<UINT>(
      platform::audio::CaptureDevices().value_or(std::vector<platform::audio::CaptureDevice>{}).size());
}

MMRESULT waveInGetDevCapsW(UINT_PTR deviceId, LPWAVEINCAPSW caps, UINT capsSize) {
  if (!caps || capsSize < sizeof(WAVEINCAPSW)) return MMSYSERR_INVALPARAM;
  const auto devices = platform::audio::CaptureDevices();
  if (!devices) return MMSYSERR_NODRIVER;
  if (deviceId == WAVE_MAPPER) {
    if (devices->empty()) return MMSYSERR_NODRIVER;
    // The mapper stands for the last device in the list: with three devices it becomes index 2.
    // The empty check above keeps the subtraction from wrapping. waveInOpen must choose the same
    // way, or the caps would describe another device than the one opened.
    deviceId = devices->size() - 1;
  }
  if (deviceId >= devices->size()) return MMSYSERR_BADDEVICEID;
  std::memset(caps, 0, sizeof(*caps));
  caps->wMid = 1;  // MM_MICROSOFT, as the class driver reports
  caps->wPid = 0x65;
  caps->vDriverVersion = 0x0A00;
  platform::audio::CopyName((*devices)[deviceId].description, caps->szPname);
  caps->dwFormats = WAVE_FORMAT_1M08 | WAVE_FORMAT_1M16 | WAVE_FORMAT_4M16 | WAVE_FORMAT_4S16;
  caps->wChannels = 1;
  return MMSYSERR_NOERROR;
}

// The new stream does not record yet: buffers may be queued, but they fill only after waveInStart.
MMRESULT waveInOpen(LPHWAVEIN waveIn, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags) {
  if (!format) return MMSYSERR_INVALPARAM;
  if (const MMRESULT check = platform::audio::CheckCallback(flags, callback); check != MMSYSERR_NOERROR)
    return check;
  const auto devices = platform::audio::CaptureDevices();
  // An empty list is an error here only for the mapper; a plain index then fails the range check
  // below with MMSYSERR_BADDEVICEID.
  if (!devices || (deviceId == WAVE_MAPPER && devices->empty())) return MMSYSERR_NODRIVER;
  const size_t index = deviceId == WAVE_MAPPER ? devices->size() - 1 : deviceId;
  if (index >= devices->size()) return MMSYSERR_BADDEVICEID;
  if (!platform::audio::SupportedFormat(format)) return WAVERR_BADFORMAT;
  // A query ends before waveIn is looked at, so it may pass null there, and no handle or thread is
  // made.
  if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  if (!waveIn) return MMSYSERR_INVALPARAM;
  void* handle = WaveStreams::NewHandle();
  auto stream = std::make_shared<WaveStream>(kCapture, handle, *format, callback, instance, flags,
                                             (*devices)[index].guid);
  // The stream enters the table and the handle reaches the caller before Opened, because the open
  // callback may already use the handle.
  WaveStreams::Add(handle, stream);
  *waveIn = static_cast<HWAVEIN>(handle);
  stream->Opened();
  return MMSYSERR_NOERROR;
}

MMRESULT waveInClose(HWAVEIN waveIn) { return platform::audio::CloseStream(waveIn, kCapture); }

MMRESULT waveInPrepareHeader(HWAVEIN waveIn, LPWAVEHDR header, UINT headerSize) {
  const auto stream = Find(waveIn);
  return stream ? stream->Prepare(header, headerSize) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInUnprepareHeader(HWAVEIN waveIn, LPWAVEHDR header, UINT headerSize) {
  const auto stream = Find(waveIn);
  return stream ? stream->Unprepare(header, headerSize) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInAddBuffer(HWAVEIN waveIn, LPWAVEHDR header, UINT headerSize) {
  const auto stream = Find(waveIn);
  return stream ? stream->Queue(header, headerSize) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInStart(HWAVEIN waveIn) {
  const auto stream = Find(waveIn);
  return stream ? stream->Start() : MMSYSERR_INVALHANDLE;
}

// Returns the buffer being filled if it holds any data; the others stay queued for the next
// waveInStart.
MMRESULT waveInStop(HWAVEIN waveIn) {
  const auto stream = Find(waveIn);
  return stream ? stream->Stop() : MMSYSERR_INVALHANDLE;
}

// Returns all queued buffers, filled or not, which lets a following waveInClose pass its check for
// queued buffers.
MMRESULT waveInReset(HWAVEIN waveIn) {
  const auto stream = Find(waveIn);
  return stream ? stream->Reset() : MMSYSERR_INVALHANDLE;
}
