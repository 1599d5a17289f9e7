// Daemon handle numbers as the HANDLE values the API hands out: multiples of
// four as on Windows, so they never collide with the pseudo handles.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

namespace platform::daemon {

inline HANDLE ToHandle(uint32_t number) {
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(number) << 2);
}

// 0 for a value that cannot be one of ours.
inline uint32_t FromHandle(HANDLE handle) {
  const auto value = reinterpret_cast<uintptr_t>(handle);
  return (value & 3) || (value >> 2) > UINT32_MAX ? 0 : static_cast<uint32_t>(value >> 2);
}

// Window handles are the daemon's window numbers as they are.
inline HWND ToWindow(uint32_t number) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(number)); }
inline uint32_t FromWindow(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }

}  // namespace platform::daemon
