// The buffer rule of the Windows functions that return a string into a
// caller's buffer (GetEnvironmentVariableW, GetCurrentDirectoryW,
// GetSystemDirectoryW, …): the length without the NUL when it fits, else
// the size needed including the NUL, leaving the buffer alone.
#pragma once

#include <cwchar>
#include <string>

#include "platform/win_types.h"

namespace platform {

inline DWORD CopyStringOut(const std::wstring& text, LPWSTR buffer, DWORD size) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::wmemcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

}  // namespace platform
