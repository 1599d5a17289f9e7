// Records the SDK's lighting calls the panel makes, in order and with their
// arguments, while still passing each one on to the real library: the chip
// shows what the device got, the log how often and when it was sent.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace test {

struct LightingCall {
  std::string text;  // "SetRGB_Mode 58 0 4 200 500": the function without DLLKV_, then its arguments
  std::chrono::steady_clock::time_point at;
};

class LightingCallLog {
 public:
  // Puts the recording entries into the bound SDK table.
  LightingCallLog();
  // Puts the library's own entries back.
  ~LightingCallLog();
  LightingCallLog(const LightingCallLog&) = delete;
  LightingCallLog& operator=(const LightingCallLog&) = delete;

  std::vector<LightingCall> Calls() const;
  // The calls' texts only.
  std::vector<std::string> Texts() const;
  void Clear();
  // Waits (real time, at most `limit`) until `count` calls were made.
  bool WaitForCount(size_t count, std::chrono::milliseconds limit) const;
};

}  // namespace test
