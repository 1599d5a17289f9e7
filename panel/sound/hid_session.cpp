/*
 * Closes the handle with its session and changes register bits by read, mask and write, set
 * winning over clear.
 */
#include "panel/sound/hid_session.h"

#include "platform/sync.h"

namespace panel {

HidSession::~HidSession() {
  if (device_) CloseHandle(device_);
}

bool HidSession::Update(WORD address, BYTE set, BYTE clear) const {
  BYTE value = 0;
  if (!Read(address, &value)) return false;
  return Write(address, static_cast<BYTE>((value & ~clear) | set));
}

}  // namespace panel
