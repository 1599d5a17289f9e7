// The requests of audio: endpoints, the legacy mixer, capture devices, wave-in and wave-out.
// protocol.h appends this list to its own; the payload conventions there apply.
#pragma once

// X(name): request kinds in wire order. Payloads (requests → replies):
//   AudioDevices      (nothing) → u32 count + (string endpoint guid, string
//                     description, string interface path) each, in arrival
//                     order; the last one is the default
//   AudioEndpoint     string endpoint guid → u32 volume (millionths), u32 mute,
//                     u32 automatic gain control; ERROR_DEVICE_NOT_CONNECTED
//                     when the device is not present
//   AudioSetEndpoint  string endpoint guid, u32 control (0 volume, 1 mute,
//                     2 automatic gain control), u32 value
//   AudioCapture      string endpoint guid, u32 samples per second, u32 bits
//                     per sample, u32 channels, i64 first sample, u32 sample
//                     count → bytes (the recorded samples)
//   AudioSetSignal    string kind (silence, tone, noise, file), u32 tone Hz,
//                     string host path of a WAV file → string why not (on
//                     ERROR_BAD_FORMAT)
//   AudioPlayback     u32 samples per second, u32 bits per sample, u32
//                     channels, bytes filter state ("" at the stream's
//                     start), bytes samples → bytes samples as the plugged
//                     headset's equalizer leaves them, bytes filter state
#define KV_DAEMON_AUDIO_REQUESTS(X) \
  X(AudioDevices)                   \
  X(AudioEndpoint)                  \
  X(AudioSetEndpoint)               \
  X(AudioCapture)                   \
  X(AudioSetSignal)                 \
  X(AudioPlayback)
