// The microphone's recording volume, boost and mute as Windows keeps them:
// through the audio endpoint on Vista and later, through the legacy mixer
// before. The page asks through this interface and never knows which.
#pragma once

#include <memory>

#include "platform/win_types.h"

namespace panel {

class MicControl {
 public:
  virtual ~MicControl() = default;

  // The device's microphone looked up and kept until Release; true when
  // there is one to use (the mixer path looks it up per call: always true).
  virtual bool Lookup(WORD vendorId, WORD productId) = 0;
  // What Lookup keeps is let go; the next call looks it up again.
  virtual void Release() = 0;

  // Percent 0 to 100; false when it cannot be read, leaving *percent.
  virtual bool ReadVolume(int* percent) = 0;
  virtual void SetVolume(int percent) = 0;
  virtual bool ReadBoost(bool* on) = 0;
  virtual void SetBoost(bool on) = 0;
  virtual bool ReadMute(bool* on) = 0;
  virtual void SetMute(bool on) = 0;
};

// The endpoint path for the Vista family (GetOsClass 6), the mixer path for
// every other. The device is the one Lookup named last.
std::unique_ptr<MicControl> MakeMicControl(int osClass);

}  // namespace panel
