// The requests of audio: endpoints, the legacy mixer, capture devices, wave-in and wave-out.
// protocol.h appends this list to its own; the payload conventions there apply.
#pragma once

// X(name): request kinds in wire order. Payloads (requests → replies):
#define KV_DAEMON_AUDIO_REQUESTS(X)
