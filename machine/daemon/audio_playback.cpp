// What the machine plays passes the plugged headset's equalizer on its way to
// run/wave-out.pcm: each buffer is filtered here as it starts playing, with
// the filters' memory carried by the playing process from one buffer to the
// next, so the daemon keeps nothing per stream.
#include <cstring>
#include <optional>

#include "machine/chip/equalizer_model.h"
#include "machine/daemon/devices.h"
#include "machine/daemon/handlers.h"

namespace kvdaemon {
namespace {

constexpr size_t kMaxPlaybackBytes = 4 * 1024 * 1024;

std::vector<double> ReadFilterState(const std::string& bytes) {
  std::vector<double> state(bytes.size() / sizeof(double));
  if (!state.empty()) std::memcpy(state.data(), bytes.data(), state.size() * sizeof(double));
  return state;
}

}  // namespace

void HandleAudioPlayback(Call& call) {
  const uint32_t samplesPerSec = call.request.U32();
  const uint32_t bitsPerSample = call.request.U32();
  const uint32_t channels = call.request.U32();
  std::vector<double> filterState = ReadFilterState(call.request.Bytes());
  std::string samples = call.request.Bytes();
  if (call.Malformed()) return;
  if ((bitsPerSample != 8 && bitsPerSample != 16) || channels < 1 || channels > 2 || samplesPerSec < 1000 ||
      samplesPerSec > 192000 || samples.size() > kMaxPlaybackBytes) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  std::optional<kvchip::BandCodes> codes;
  {
    std::lock_guard lock(call.state.mutex);
    for (const PhysicalDevice& device : Devices(call.state).devices) {
      if (!device.chip || !device.plugged) continue;
      if (device.chip->EqualizerOn()) codes = device.chip->EqualizerCodes();
      break;
    }
  }
  if (codes) kvchip::FilterPcm(*codes, samplesPerSec, bitsPerSample, channels, samples, filterState);
  call.reply.Bytes(samples);
  call.reply.Bytes(std::string_view(reinterpret_cast<const char*>(filterState.data()),
                                    filterState.size() * sizeof(double)));
}

}  // namespace kvdaemon
