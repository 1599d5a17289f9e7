// The audio requests to kvmachined, for the wave, mixer and endpoint code of
// this folder and for kvmachine.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace platform::audio {

struct CaptureDevice {
  std::string guid;  // the endpoint's, "{…}" in lower case
  std::wstring description;
  std::wstring interfacePath;
};

// The present capture devices in arrival order (the last is the default);
// nullopt when the daemon cannot be reached.
std::optional<std::vector<CaptureDevice>> CaptureDevices();

// "{0.0.1.00000000}.{guid}".
std::wstring EndpointId(const std::string& guid);
GUID ParseGuid(const std::string& text);

constexpr uint32_t kFullScale = 1000000;  // volumes are millionths of it

struct EndpointLevels {
  uint32_t volume = 0;
  bool mute = false;
  bool automaticGain = false;
};

enum class Control : uint32_t { Volume = 0, Mute = 1, AutomaticGain = 2 };

// Windows error codes: ERROR_DEVICE_NOT_CONNECTED for a device that is gone.
DWORD GetEndpointLevels(const std::string& guid, EndpointLevels* levels);
DWORD SetEndpointControl(const std::string& guid, Control control, uint32_t value);
// `count` sample frames from `first` on, in the PCM `format`.
DWORD Capture(const std::string& guid, const WAVEFORMATEX& format, int64_t first, uint32_t count,
              std::string* bytes);

// Passes a playback buffer through the plugged headset's equalizer, in
// place; `filterState` carries the filters' memory to the stream's next
// buffer ("" at its start). On failure the samples stay as they were.
DWORD PassHeadsetEqualizer(const WAVEFORMATEX& format, std::string* filterState, std::string* samples);

// Copies a device or line name into a caps field, cut as Windows cuts it.
template <size_t N>
void CopyName(const std::wstring& name, WCHAR (&target)[N]) {
  const size_t count = std::min(name.size(), N - 1);
  std::copy_n(name.begin(), count, target);
  target[count] = 0;
}

// The machine's microphone signal: "silence", "tone" (with `hz`), "noise" or
// "file" (a host path to a PCM WAV file). On failure `error` says why.
DWORD SetMicSignal(const std::string& kind, uint32_t hz, const std::string& path, std::string* error);

}  // namespace platform::audio
