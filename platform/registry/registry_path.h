// Key paths: splitting a sub-key argument and walking it from a key, with
// the WOW6432Node redirection of the 32-bit view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/registry/registry_db.h"
#include "platform/registry/registry_handles.h"

namespace platform::registry {

// NULL and "" give no parts. A leading '\' is ERROR_BAD_PATHNAME; empty parts
// (repeated or trailing separators) are skipped; a part over 255 characters
// is ERROR_INVALID_PARAMETER.
LSTATUS SplitKeyPath(LPCWSTR subKey, std::vector<std::wstring>* parts);

struct WalkResult {
  int64_t keyId = 0;
  bool created = false;  // the last key was created by this walk
};

// Follows `parts` from `start`. Missing keys are ERROR_FILE_NOT_FOUND, or
// are created when `create` is set (never directly below HKLM:
// ERROR_ACCESS_DENIED). In the 32-bit view on a 64-bit machine, reaching
// HKLM\SOFTWARE continues in its WOW6432Node unless the next part names
// WOW6432Node itself.
LSTATUS WalkKeyPath(Database& db, int64_t start, const std::vector<std::wstring>& parts, bool view32,
                    bool create, WalkResult* result);

// The handle's key must still exist: ERROR_KEY_DELETED otherwise.
LSTATUS RequireAlive(Database& db, const KeyHandle& handle);

// Looks up `key`, checks it is alive and holds `needed`.
LSTATUS UseHandle(Database& db, HKEY key, REGSAM needed, KeyHandle* handle);

}  // namespace platform::registry
