// One exchange with the headset's HID interface as the sound pages make it:
// a handle opened for the operation, closed when it ends.
#pragma once

#include "panel/core/direct_device.h"
#include "platform/win_types.h"

namespace panel {

class HidSession {
 public:
  HidSession(WORD vendorId, WORD productId) : device_(OpenHidDevice(vendorId, productId)) {}
  ~HidSession();
  HidSession(const HidSession&) = delete;
  HidSession& operator=(const HidSession&) = delete;

  bool Opened() const { return device_ != nullptr; }
  HANDLE Handle() const { return device_; }

  // Each true when done.
  bool Write(WORD address, BYTE value) const { return WriteDeviceRegister(device_, address, value) == 0; }
  bool Read(WORD address, BYTE* value) const { return ReadDeviceRegister(device_, address, value) == 0; }
  // The register with `set` bits set and `clear` bits cleared.
  bool Update(WORD address, BYTE set, BYTE clear) const;
  bool Clear() const { return ClearCommandReport(device_) == 0; }

 private:
  HANDLE device_;
};

}  // namespace panel
