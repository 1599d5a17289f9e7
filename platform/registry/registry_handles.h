// Open key handles of this process, the predefined keys, access rights and
// the 32/64-bit view a handle works in.
#pragma once

#include <cstdint>

#include "platform/registry.h"

namespace platform::registry {

// Windows' DELETE right.
constexpr REGSAM kDeleteRight = 0x00010000;

struct KeyHandle {
  int64_t keyId = 0;
  REGSAM access = 0;    // granted rights, generic rights mapped to key rights
  bool view32 = false;  // walks through HKLM\SOFTWARE land in WOW6432Node
};

// A predefined key (full access, the process's own view) or an open handle;
// ERROR_INVALID_HANDLE for anything else.
LSTATUS LookupHandle(HKEY key, KeyHandle* handle);
bool IsPredefinedHandle(HKEY key);
HKEY AddHandle(const KeyHandle& handle);
bool RemoveHandle(HKEY key);
// Forgets every open handle (the machine changed).
void DropHandles();

// The rights a REGSAM grants, generic and maximum-allowed rights mapped.
REGSAM GrantedAccess(REGSAM sam);
// ERROR_ACCESS_DENIED unless the handle holds all of `needed`.
LSTATUS RequireAccess(const KeyHandle& handle, REGSAM needed);
// The view for a call on `parent`: the flags in `sam`, else the parent's.
// Both flags at once: ERROR_INVALID_PARAMETER.
LSTATUS ChooseView(const KeyHandle& parent, REGSAM sam, bool* view32);

}  // namespace platform::registry
