// The key functions of the registry API.
#include <algorithm>
#include <cwchar>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/registry/registry_data.h"
#include "platform/registry/registry_db.h"
#include "platform/registry/registry_handles.h"
#include "platform/registry/registry_path.h"
#include "platform/registry/registry_store.h"

using namespace platform::registry;

namespace {

// Opens or creates `subKey` below `key` and returns a new handle for it.
LSTATUS OpenKey(HKEY key, LPCWSTR subKey, REGSAM sam, bool create, PHKEY result, LPDWORD disposition) {
  // Splitting comes before the transaction, so a malformed path fails without taking the registry
  // lock.
  std::vector<std::wstring> parts;
  if (const LSTATUS status = SplitKeyPath(subKey, &parts); status != ERROR_SUCCESS) return status;
  // Both are filled inside the transaction and read after it has ended.
  KeyHandle opened;
  WalkResult walked;
  // Creating takes the write lock even if the key turns out to exist, since that is known only
  // after the walk.
  const LSTATUS outcome = Call(create, [&](Database& db) {
    KeyHandle parent;
    // No rights are demanded of the parent handle; it only has to be valid and its key still
    // present.
    if (const LSTATUS status = UseHandle(db, key, 0, &parent); status != ERROR_SUCCESS) return status;
    if (const LSTATUS status = ChooseView(parent, sam, &opened.view32); status != ERROR_SUCCESS)
      return status;
    return WalkKeyPath(db, parent.keyId, parts, opened.view32, create, &walked);
  });
  if (outcome != ERROR_SUCCESS) return outcome;
  // The handle is made only after Call succeeds, so a failed commit cannot leave a handle to a key
  // that was rolled back.
  opened.keyId = walked.keyId;
  opened.access = GrantedAccess(sam);
  *result = AddHandle(opened);
  if (disposition) *disposition = walked.created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

// Splits the 64-bit count into halves: 0x100000002 gives low 2 and high 1. A null time means the
// caller did not ask.
void PutFileTime(int64_t ticks, PFILETIME time) {
  if (!time) return;
  time->dwLowDateTime = static_cast<DWORD>(ticks);
  time->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
}

// Keys report no class: an empty string where the caller left room for one.
void PutEmptyClass(LPWSTR keyClass, LPDWORD classSize) {
  // The size counts characters and excludes the terminator on return, hence 0 for the empty
  // string.
  if (!classSize) return;
  if (keyClass && *classSize > 0) keyClass[0] = L'\0';
  *classSize = 0;
}

}  // namespace

// The unnamed parameters are ignored, so the class and the options have no effect on the key.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM sam, void*, PHKEY result,
                        LPDWORD disposition) {
  if (!result) return ERROR_BADKEY;
  *result = nullptr;
  return OpenKey(key, subKey, sam, true, result, disposition);
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM sam, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return OpenKey(key, subKey, sam, false, result, nullptr);
}

LSTATUS RegCloseKey(HKEY key) {
  // Predefined keys have no table entry to remove, so closing them succeeds and they stay usable.
  if (IsPredefinedHandle(key)) return ERROR_SUCCESS;
  return RemoveHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegDeleteKeyExW(HKEY key, LPCWSTR subKey, REGSAM sam, DWORD) {
  // Null is refused, but an empty string passes: it splits into no parts and the walk ends at the
  // handle's own key, or at its 32-bit node when redirected.
  if (!subKey) return ERROR_INVALID_PARAMETER;
  std::vector<std::wstring> parts;
  if (const LSTATUS status = SplitKeyPath(subKey, &parts); status != ERROR_SUCCESS) return status;
  return Call(true, [&](Database& db) {
    KeyHandle parent;
    if (const LSTATUS status = UseHandle(db, key, 0, &parent); status != ERROR_SUCCESS) return status;
    bool view32 = false;
    if (const LSTATUS status = ChooseView(parent, sam, &view32); status != ERROR_SUCCESS) return status;
    WalkResult target;
    if (const LSTATUS status = WalkKeyPath(db, parent.keyId, parts, view32, false, &target);
        status != ERROR_SUCCESS) {
      return status;
    }
    // Deletion is not recursive here: a key with subkeys is refused, and RegDeleteTreeW is the
    // call that removes those too.
    if (IsProtectedKey(db, target.keyId) || HasChildren(db, target.keyId))
      return LSTATUS(ERROR_ACCESS_DENIED);
    DeleteTree(db, target.keyId);
    // The LSTATUS casts keep the lambda's returns at one type, as its deduced return type
    // requires.
    return LSTATUS(ERROR_SUCCESS);
  });
}

// With no view flags in sam, the view is that of the handle passed in.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) { return RegDeleteKeyExW(key, subKey, 0, 0); }

LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey) {
  std::vector<std::wstring> parts;
  if (const LSTATUS status = SplitKeyPath(subKey, &parts); status != ERROR_SUCCESS) return status;
  return Call(true, [&](Database& db) {
    KeyHandle handle;
    // A null subKey empties the handle's own key, so the handle itself must carry the rights. With
    // a named subkey no rights are asked of it.
    const REGSAM needed = subKey ? 0 : kDeleteRight | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;
    if (const LSTATUS status = UseHandle(db, key, needed, &handle); status != ERROR_SUCCESS) return status;
    WalkResult target;
    if (const LSTATUS status = WalkKeyPath(db, handle.keyId, parts, handle.view32, false, &target);
        status != ERROR_SUCCESS) {
      return status;
    }
    if (!subKey) {
      // Emptying HKLM would remove the hives. In the other branch the target key goes as well, so
      // the protected-key test applies there.
      if (target.keyId == kHklmId) return LSTATUS(ERROR_ACCESS_DENIED);
      EmptyKey(db, target.keyId);
    } else {
      if (IsProtectedKey(db, target.keyId)) return LSTATUS(ERROR_ACCESS_DENIED);
      DeleteTree(db, target.keyId);
    }
    return LSTATUS(ERROR_SUCCESS);
  });
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPWSTR keyClass,
                      LPDWORD classSize, PFILETIME lastWriteTime) {
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  return Call(false, [&](Database& db) {
    KeyHandle handle;
    if (const LSTATUS status = UseHandle(db, key, KEY_ENUMERATE_SUB_KEYS, &handle); status != ERROR_SUCCESS) {
      return status;
    }
    const auto child = ChildAt(db, handle.keyId, index);
    if (!child) return LSTATUS(ERROR_NO_MORE_ITEMS);
    // The terminator needs room too: a 5-character name needs *nameSize of at least 6, and 5 is
    // returned. Callers looping over indexes must therefore restore the size before each call. On
    // ERROR_MORE_DATA it is left unchanged.
    if (child->name.size() >= *nameSize) return LSTATUS(ERROR_MORE_DATA);
    std::wmemcpy(name, child->name.c_str(), child->name.size() + 1);
    *nameSize = static_cast<DWORD>(child->name.size());
    PutEmptyClass(keyClass, classSize);
    // The time is the child's, not that of the key being enumerated.
    PutFileTime(LastWrite(db, child->id), lastWriteTime);
    return LSTATUS(ERROR_SUCCESS);
  });
}

LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classSize, LPDWORD, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                         LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                         PFILETIME lastWriteTime) {
  // One read transaction covers all the queries, so counts, values and time describe the same
  // state.
  return Call(false, [&](Database& db) {
    KeyHandle handle;
    if (const LSTATUS status = UseHandle(db, key, KEY_QUERY_VALUE, &handle); status != ERROR_SUCCESS)
      return status;
    const KeyCounts counts = CountChildren(db, handle.keyId);
    const std::vector<platform::RegistryValue> stored = Values(db, handle.keyId);
    DWORD longestName = 0;
    DWORD largestData = 0;
    for (const platform::RegistryValue& value : stored) {
      // Name lengths are in characters without a terminator, so a caller sizing a buffer from them
      // must add one.
      longestName = std::max(longestName, static_cast<DWORD>(value.name.size()));
      // Data is measured in bytes as the API hands it out, which for strings differs from the
      // stored length.
      largestData = std::max(largestData, ApiDataSize(value));
    }
    PutEmptyClass(keyClass, classSize);
    if (subKeys) *subKeys = counts.subKeys;
    if (maxSubKeyLength) *maxSubKeyLength = counts.maxSubKeyLength;
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = static_cast<DWORD>(stored.size());
    if (maxValueNameLength) *maxValueNameLength = longestName;
    if (maxValueLength) *maxValueLength = largestData;
    if (securityDescriptorSize) *securityDescriptorSize = 0;
    PutFileTime(LastWrite(db, handle.keyId), lastWriteTime);
    return LSTATUS(ERROR_SUCCESS);
  });
}

// Call commits each successful write before returning, so nothing is pending here; what remains is
// to check the handle and its key.
LSTATUS RegFlushKey(HKEY key) {
  return Call(false, [&](Database& db) {
    KeyHandle handle;
    return UseHandle(db, key, 0, &handle);
  });
}

namespace platform {

// Fetches all names in one transaction, so unlike an index loop it cannot skip or repeat a key
// when others change the list. On failure of the handle check names is left untouched.
LSTATUS RegListSubKeys(HKEY key, std::vector<std::wstring>* names) {
  return Call(false, [&](Database& db) {
    KeyHandle handle;
    if (const LSTATUS status = UseHandle(db, key, KEY_ENUMERATE_SUB_KEYS, &handle); status != ERROR_SUCCESS) {
      return status;
    }
    *names = ChildNames(db, handle.keyId);
    return LSTATUS(ERROR_SUCCESS);
  });
}

}  // namespace platform
