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

// Stops "audiosrv" if it runs and starts it again: 0 done, 1 the stop
// request failed, 2 it never stopped, 3 the start failed, 4 the service
// manager or the service could not be opened with full access.
int RestartAudioService();

}  // namespace panel
