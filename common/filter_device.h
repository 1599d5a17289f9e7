// Whether the KvFilt filter driver is loaded on one of the package's headsets:
// the setup program refuses to install over it, the uninstall program warns
// when it is still loaded after the removal.
#pragma once

#include "common/device_id_mgr.h"

// True when the filter device object of a present device that `usbGroup`
// accepts can be opened. The object is named after the device's vendor and
// product ID ("\\.\Class#UsbAudioExtension&7A3C&721F"), so each headset is
// asked under its own name.
bool AnyFilterDeviceActive(const CDeviceIdMgr& usbGroup);
