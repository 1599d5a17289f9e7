// Windows' "listen to this device" setting of the device's microphones,
// kept in the Properties key of each capture endpoint, and the restart of
// the Windows audio service that makes it take effect.
#pragma once

#include "platform/win_types.h"

namespace panel {

// Every capture endpoint whose device string names the vendor and product
// ("%x" each, found after its first character) gets the two 16-byte listen
// values, switched on (FF FF) or off (00 00).
void SetListenToDevice(bool on, WORD vendorId, WORD productId);

// The Windows audio service, which reads the listen setting when it starts.
inline constexpr wchar_t kAudioService[] = L"audiosrv";

// Stops the service if it runs, waiting for it to report stopped, and
// starts it: 0 done, 1 the stop request failed, 2 it never stopped, 3 the
// start failed, 4 the service manager or the service could not be opened
// with full access (a user without the right to control it).
int RestartService(const wchar_t* serviceName);

}  // namespace panel
