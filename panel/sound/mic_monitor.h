// Monitor, as the package's [Mic] Monitor chooses: the chip's monitor
// registers through the SDK, with or without Windows' listen setting, or
// the software loop-back.
#pragma once

#include "panel/sound/mic_loop_back.h"
#include "platform/win_types.h"

namespace panel {

inline constexpr int kMonitorRegistersAndListen = 1;
inline constexpr int kMonitorLoopBack = 2;
inline constexpr int kMonitorRegistersBothWays = 3;

class MicMonitor {
 public:
  // `mode` is [Mic] Monitor (1 when absent).
  explicit MicMonitor(int mode) : mode_(mode) {}

  // Switched for the device with these IDs (the listen setting's endpoints).
  void Set(bool on, WORD vendorId, WORD productId);
  // The loop-back ended, if it runs (removal, destruction).
  void StopLoopBack() { loopBack_.Stop(); }
  bool LoopBackRunning() const { return loopBack_.Running(); }

 private:
  void WriteMonitorRegisters(BYTE value230);

  int mode_;
  LoopBack loopBack_;
};

}  // namespace panel
