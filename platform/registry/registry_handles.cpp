/*
 * Maps the HKEY values callers hold to KeyHandle records, in a process-wide table guarded by one
 * mutex. Predefined keys bypass the table and are built on the spot by LookupHandle. The access
 * and view helpers are pure functions: rights are worked out by GrantedAccess when a key is
 * opened, stored in the record, and tested later by RequireAccess.
 */
#include "platform/registry/registry_handles.h"

#include <map>
#include <mutex>

#include "platform/process.h"
#include "platform/registry/registry_db.h"

namespace platform::registry {
namespace {

constexpr REGSAM kMaximumAllowed = 0x02000000;
constexpr REGSAM kGenericAll = 0x10000000;
constexpr REGSAM kGenericExecute = 0x20000000;
constexpr REGSAM kGenericWrite = 0x40000000;
constexpr REGSAM kGenericRead = 0x80000000;
constexpr REGSAM kViewFlags = KEY_WOW64_32KEY | KEY_WOW64_64KEY;

// Guards both handles and nextHandle.
std::mutex handleMutex;
std::map<uintptr_t, KeyHandle> handles;
// Values are never reused, so a closed handle stays invalid; multiples of 4
// as Windows hands them out, far below the predefined values.
uintptr_t nextHandle = 0x1000;

// Dropping the high half makes the sign-extended and zero-extended forms of a 64-bit predefined
// key compare equal.
uint32_t LowBits(HKEY key) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)); }

}  // namespace

bool IsPredefinedHandle(HKEY key) {
  // Windows looks only at the low 32 bits of a predefined key.
  return LowBits(key) == LowBits(HKEY_LOCAL_MACHINE) || LowBits(key) == LowBits(HKEY_CURRENT_USER);
}

LSTATUS LookupHandle(HKEY key, KeyHandle* handle) {
  if (IsPredefinedHandle(key)) {
    handle->keyId = LowBits(key) == LowBits(HKEY_LOCAL_MACHINE) ? kHklmId : kHkcuId;
    handle->access = KEY_ALL_ACCESS;
    handle->view32 = ProcessRunsUnderWow64();
    return ERROR_SUCCESS;
  }
  // The record is copied out under the lock, so a concurrent RemoveHandle cannot invalidate what
  // the caller works with.
  std::lock_guard lock(handleMutex);
  const auto found = handles.find(reinterpret_cast<uintptr_t>(key));
  if (found == handles.end()) return ERROR_INVALID_HANDLE;
  *handle = found->second;
  return ERROR_SUCCESS;
}

HKEY AddHandle(const KeyHandle& handle) {
  std::lock_guard lock(handleMutex);
  const uintptr_t value = nextHandle;
  nextHandle += 4;
  handles[value] = handle;
  return reinterpret_cast<HKEY>(value);
}

bool RemoveHandle(HKEY key) {
  std::lock_guard lock(handleMutex);
  return handles.erase(reinterpret_cast<uintptr_t>(key)) > 0;
}

void DropHandles() {
  std::lock_guard lock(handleMutex);
  // nextHandle is not reset: a handle from before the drop must not match one added afterwards.
  handles.clear();
}

REGSAM GrantedAccess(REGSAM sam) {
  // Specific rights pass through; view flags and generic bits are removed, then the latter are
  // mapped below. For example, kGenericRead | KEY_SET_VALUE becomes KEY_READ | KEY_SET_VALUE.
  REGSAM access =
      sam & ~(kViewFlags | kMaximumAllowed | kGenericAll | kGenericExecute | kGenericWrite | kGenericRead);
  if (sam & (kMaximumAllowed | kGenericAll)) access |= KEY_ALL_ACCESS;
  if (sam & (kGenericRead | kGenericExecute)) access |= KEY_READ;
  if (sam & kGenericWrite) access |= KEY_WRITE;
  return access;
}

LSTATUS RequireAccess(const KeyHandle& handle, REGSAM needed) {
  // All needed bits must be present; a needed of 0 passes for any handle.
  return (handle.access & needed) == needed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LSTATUS ChooseView(const KeyHandle& parent, REGSAM sam, bool* view32) {
  switch (sam & kViewFlags) {
    case kViewFlags:
      return ERROR_INVALID_PARAMETER;
    case KEY_WOW64_64KEY:
      *view32 = false;
      break;
    case KEY_WOW64_32KEY:
      *view32 = true;
      break;
    default:
      *view32 = parent.view32;
  }
  return ERROR_SUCCESS;
}

}  // namespace platform::registry
