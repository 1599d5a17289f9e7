// The audio requests: the capture devices, their endpoints' levels, recorded
// samples and the microphone signal.
#include <algorithm>

#include "machine/daemon/audio_signal.h"
#include "machine/daemon/handlers.h"

namespace kvdaemon {
namespace {

constexpr uint32_t kFullScale = 1000000;           // volume in millionths
constexpr uint32_t kMaxCaptureBytes = 256 * 1024;  // well under a frame

enum Control : uint32_t { kVolume = 0, kMute = 1, kAutomaticGain = 2 };

}  // namespace

void HandleAudioDevices(Call& call) {
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const auto& endpoints = PresentEndpoints(call.state);
  call.reply.U32(static_cast<uint32_t>(endpoints.size()));
  for (const AudioEndpoint& endpoint : endpoints)
    call.reply.String(endpoint.guid).String(endpoint.description).String(endpoint.interfacePath);
}

void HandleAudioEndpoint(Call& call) {
  const std::string guid = call.request.String();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const AudioEndpoint* endpoint = FindAudioEndpoint(call.state, guid);
  if (!endpoint) {
    call.status = ERROR_DEVICE_NOT_CONNECTED;
    return;
  }
  call.reply.U32(endpoint->volume).U32(endpoint->mute).U32(endpoint->automaticGain);
}

void HandleAudioSetEndpoint(Call& call) {
  const std::string guid = call.request.String();
  const uint32_t control = call.request.U32();
  const uint32_t value = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  AudioEndpoint* endpoint = FindAudioEndpoint(call.state, guid);
  if (!endpoint) {
    call.status = ERROR_DEVICE_NOT_CONNECTED;
    return;
  }
  switch (control) {
    case kVolume:
      if (value > kFullScale) {
        call.status = ERROR_INVALID_PARAMETER;
        return;
      }
      endpoint->volume = value;
      break;
    case kMute:
      endpoint->mute = value != 0;
      break;
    case kAutomaticGain:
      endpoint->automaticGain = value != 0;
      break;
    default:
      call.status = ERROR_INVALID_PARAMETER;
      return;
  }
  if (!StoreAudioLevels(*endpoint)) call.status = ERROR_CANTWRITE;
}

void HandleAudioCapture(Call& call) {
  const std::string guid = call.request.String();
  CaptureFormat format;
  format.samplesPerSec = call.request.U32();
  format.bitsPerSample = call.request.U32();
  format.channels = call.request.U32();
  const int64_t first = call.request.I64();
  const uint32_t count = call.request.U32();
  if (call.Malformed()) return;
  const bool formatOk = (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.channels >= 1 &&
                        format.channels <= 2 && format.samplesPerSec >= 1000 &&
                        format.samplesPerSec <= 192000;
  if (!formatOk || first < 0 ||
      static_cast<uint64_t>(count) * format.channels * format.bitsPerSample / 8 > kMaxCaptureBytes) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  double gain;
  std::string root;
  {
    std::lock_guard lock(call.state.mutex);
    const AudioEndpoint* endpoint = FindAudioEndpoint(call.state, guid);
    if (!endpoint) {
      call.status = ERROR_DEVICE_NOT_CONNECTED;
      return;
    }
    gain = endpoint->mute ? 0.0 : static_cast<double>(endpoint->volume) / kFullScale;
    root = call.state.machineRoot;
  }
  // Rendering (and reading a WAV file) happens outside the daemon's lock.
  call.reply.Bytes(RenderCapture(ReadMicSignal(root), format, first, count, gain));
}

void HandleAudioSetSignal(Call& call) {
  const std::string kind = call.request.String();
  MicSignal signal;
  signal.hz = call.request.U32();
  signal.path = call.request.String();
  if (call.Malformed()) return;
  static constexpr std::pair<const char*, MicSignal::Kind> kKinds[] = {{"silence", MicSignal::Kind::Silence},
                                                                       {"tone", MicSignal::Kind::Tone},
                                                                       {"noise", MicSignal::Kind::Noise},
                                                                       {"file", MicSignal::Kind::File}};
  const auto match =
      std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return kind == k.first; });
  std::string error = "unknown signal '" + kind + "'";
  std::string root;
  {
    std::lock_guard lock(call.state.mutex);
    root = call.state.machineRoot;
  }
  if (match != std::end(kKinds)) {
    signal.kind = match->second;
    if (WriteMicSignal(root, signal, &error)) return;
  }
  call.status = ERROR_BAD_FORMAT;
  call.reply.String(error);
}

}  // namespace kvdaemon
