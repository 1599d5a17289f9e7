/*
 * Turns the audio calls of this platform layer into requests to the daemon and decodes the
 * replies. Each function writes its arguments in a fixed order, makes one call, and reads the
 * reply in the order the daemon wrote it; a reply that is not used up exactly counts as invalid.
 * Nothing is cached here, so results reflect the daemon's state at the time of the call. The
 * DirectSound enumeration at the end is built on the same device list, with each guid string
 * turned into a binary GUID and an endpoint id.
 */
#include "platform/daemon/audio_client.h"

#include <cstdio>

#include "base/text.h"
#include "platform/daemon/client.h"

using platform::daemon::Reader;
using platform::daemon::Request;
using platform::daemon::Writer;

namespace platform::audio {
namespace {

// Ends in the dot, so the braced guid is appended as it is.
constexpr wchar_t kCaptureIdPrefix[] = L"{0.0.1.00000000}.";

}  // namespace

// An empty vector means that no microphone is present; nullopt also covers a reply that does not
// parse.
std::optional<std::vector<CaptureDevice>> CaptureDevices() {
  const auto reply = platform::daemon::Call(Request::AudioDevices, Writer());
  if (reply.status != ERROR_SUCCESS) return std::nullopt;
  Reader reader(reply.payload);
  std::vector<CaptureDevice> devices(reader.U32() & 0xFFFF);  // a corrupt count allocates little
  for (CaptureDevice& device : devices) {
    device.guid = reader.String();
    device.description = base::Utf8ToWide(reader.String());
    device.interfacePath = base::Utf8ToWide(reader.String());
  }
  if (!reader.AtEnd()) return std::nullopt;
  return devices;
}

std::wstring EndpointId(const std::string& guid) { return kCaptureIdPrefix + base::Utf8ToWide(guid); }

// Gives the all-zero GUID unless all eleven fields are read. In
// "{12345678-9abc-def0-0123-456789abcdef}" the group 0123 is read as two bytes, 01 and 23, which
// become Data4[0] and Data4[1]; the last group fills the other six.
GUID ParseGuid(const std::string& text) {
  GUID guid{};
  // %x stores an unsigned int, so the fields are read at that width and narrowed afterwards.
  unsigned parts[11] = {};
  if (std::sscanf(text.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &parts[0], &parts[1], &parts[2],
                  &parts[3], &parts[4], &parts[5], &parts[6], &parts[7], &parts[8], &parts[9],
                  &parts[10]) != 11)
    return guid;
  guid.Data1 = parts[0];
  guid.Data2 = static_cast<WORD>(parts[1]);
  guid.Data3 = static_cast<WORD>(parts[2]);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<BYTE>(parts[3 + i]);
  return guid;
}

DWORD GetEndpointLevels(const std::string& guid, EndpointLevels* levels) {
  Writer request;
  request.String(guid);
  const auto reply = platform::daemon::Call(Request::AudioEndpoint, request);
  if (reply.status != ERROR_SUCCESS) return reply.status;
  Reader reader(reply.payload);
  // The levels are written before the reply is known to be complete, so callers may use them only
  // on ERROR_SUCCESS.
  levels->volume = reader.U32();
  levels->mute = reader.U32() != 0;
  levels->automaticGain = reader.U32() != 0;
  return reader.AtEnd() ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

DWORD SetEndpointControl(const std::string& guid, Control control, uint32_t value) {
  Writer request;
  // The unit of `value` depends on `control`: millionths of full scale for the volume, 0 or 1 for
  // the two switches.
  request.String(guid).U32(static_cast<uint32_t>(control)).U32(value);
  return platform::daemon::Call(Request::AudioSetEndpoint, request).status;
}

DWORD Capture(const std::string& guid, const WAVEFORMATEX& format, int64_t first, uint32_t count,
              std::string* bytes) {
  // The daemon gets the three format fields that describe PCM; the block size and byte rate of
  // `format` are not sent.
  Writer request;
  request.String(guid)
      .U32(format.nSamplesPerSec)
      .U32(format.wBitsPerSample)
      .U32(format.nChannels)
      .I64(first)
      .U32(count);
  const auto reply = platform::daemon::Call(Request::AudioCapture, request);
  if (reply.status != ERROR_SUCCESS) return reply.status;
  Reader reader(reply.payload);
  *bytes = reader.Bytes();
  return reader.AtEnd() ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

DWORD PassHeadsetEqualizer(const WAVEFORMATEX& format, std::string* filterState, std::string* samples) {
  Writer request;
  request.U32(format.nSamplesPerSec)
      .U32(format.wBitsPerSample)
      .U32(format.nChannels)
      .Bytes(*filterState)
      .Bytes(*samples);
  const auto reply = platform::daemon::Call(Request::AudioPlayback, request);
  if (reply.status != ERROR_SUCCESS) return reply.status;
  Reader reader(reply.payload);
  // The reply has the samples first and the state second, the reverse of the request. Both go into
  // locals, so a bad reply leaves the caller's buffer and filter state untouched.
  std::string filtered = reader.Bytes();
  std::string state = reader.Bytes();
  // The samples are replaced in place, so a result of another length is refused.
  if (!reader.AtEnd() || filtered.size() != samples->size()) return ERROR_INVALID_DATA;
  *samples = std::move(filtered);
  *filterState = std::move(state);
  return ERROR_SUCCESS;
}

DWORD SetMicSignal(const std::string& kind, uint32_t hz, const std::string& path, std::string* error) {
  Writer request;
  request.String(kind).U32(hz).String(path);
  const auto reply = platform::daemon::Call(Request::AudioSetSignal, request);
  // The daemon's own explanation comes first; the client's last error fills in when the reply
  // carries none. On success `error` is not touched.
  if (reply.status != ERROR_SUCCESS) {
    *error = Reader(reply.payload).String();
    if (error->empty()) *error = platform::daemon::LastDaemonError();
  }
  return reply.status;
}

}  // namespace platform::audio

namespace platform {

std::vector<SoundCaptureDevice> EnumerateSoundCaptureDevices() {
  std::vector<SoundCaptureDevice> out;
  // A daemon that cannot be reached looks the same as a machine without microphones: the list is
  // empty.
  for (const auto& device : audio::CaptureDevices().value_or(std::vector<audio::CaptureDevice>{})) {
    out.push_back({audio::ParseGuid(device.guid), device.description, audio::EndpointId(device.guid),
                   device.interfacePath});
  }
  return out;
}

}  // namespace platform

HRESULT DirectSoundCaptureEnumerateW(LPDSENUMCALLBACKW callback, LPVOID context) {
  if (!callback) return E_INVALIDARG;
  auto devices = platform::EnumerateSoundCaptureDevices();
  // Without a device there is no primary entry either, and the callback is not called at all.
  if (devices.empty()) return S_OK;
  // The null GUID stands for the default device and comes before the real ones. A callback that
  // returns FALSE ends the enumeration, which still counts as success.
  if (!callback(nullptr, L"Primary Sound Capture Driver", L"", context)) return S_OK;
  for (auto& device : devices) {
    // The GUID and strings belong to the local list, so the pointers are good only until this
    // function returns.
    if (!callback(&device.guid, device.description.c_str(), device.module.c_str(), context)) break;
  }
  return S_OK;
}
