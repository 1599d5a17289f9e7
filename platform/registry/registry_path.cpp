/*
 * Turns a subkey path into a key id. SplitKeyPath breaks the text into names, and WalkKeyPath
 * follows them from a start key, creating missing ones on request and inserting the WOW6432Node
 * step for the 32-bit view. UseHandle is the gate before a walk: it resolves a handle, checks its
 * rights and confirms the key still exists. Database access needs the transaction that Call
 * provides.
 */
#include "platform/registry/registry_path.h"

#include "base/text.h"
#include "platform/registry/registry_store.h"

namespace platform::registry {
namespace {

constexpr size_t kMaxKeyNameLength = 255;
constexpr wchar_t kWow64Node[] = L"WOW6432Node";

// HKLM\SOFTWARE when the 32-bit view exists on this machine, else 0.
int64_t RedirectedKey(Database& db) {
  if (!db.Is64BitMachine()) return 0;
  // A failed lookup is cached as 0, which WalkKeyPath takes as no redirection.
  if (!db.softwareId) db.softwareId = FindChild(db, kHklmId, L"SOFTWARE").value_or(0);
  return *db.softwareId;
}

}  // namespace

LSTATUS SplitKeyPath(LPCWSTR subKey, std::vector<std::wstring>* parts) {
  parts->clear();
  if (!subKey) return ERROR_SUCCESS;
  if (subKey[0] == L'\\') return ERROR_BAD_PATHNAME;
  std::wstring_view rest(subKey);
  while (!rest.empty()) {
    const size_t end = rest.find(L'\\');
    const std::wstring_view part = rest.substr(0, end);
    if (part.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    if (!part.empty()) parts->emplace_back(part);
    rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
  }
  return ERROR_SUCCESS;
}

LSTATUS WalkKeyPath(Database& db, int64_t start, const std::vector<std::wstring>& parts, bool view32,
                    bool create, WalkResult* result) {
  const int64_t redirected = view32 ? RedirectedKey(db) : 0;
  int64_t current = start;
  bool created = false;
  auto step = [&](std::wstring_view name) {
    if (const auto child = FindChild(db, current, name)) {
      current = *child;
      created = false;
      return ERROR_SUCCESS;
    }
    // This test comes first, so opening a missing hive reports not found, and only creating one is
    // denied.
    if (!create) return ERROR_FILE_NOT_FOUND;
    if (current == kHklmId) return ERROR_ACCESS_DENIED;  // no new hives
    current = CreateChild(db, current, name);
    created = true;
    return ERROR_SUCCESS;
  };
  // One extra turn runs after the last part, so a path ending at SOFTWARE is redirected too. In
  // the 32-bit view SOFTWARE\Tool walks SOFTWARE, WOW6432Node, Tool, while a path already naming
  // WOW6432Node gets no second one.
  for (size_t i = 0;; ++i) {
    const bool atEnd = i == parts.size();
    if (redirected && current == redirected && (atEnd || !base::EqualsIgnoreCase(parts[i], kWow64Node))) {
      if (const LSTATUS status = step(kWow64Node); status != ERROR_SUCCESS) return status;
    }
    if (atEnd) break;
    if (const LSTATUS status = step(parts[i]); status != ERROR_SUCCESS) return status;
  }
  result->keyId = current;
  result->created = created;
  return ERROR_SUCCESS;
}

LSTATUS RequireAlive(Database& db, const KeyHandle& handle) {
  // The key may have been deleted through another handle or process since this one was opened.
  return KeyExists(db, handle.keyId) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

LSTATUS UseHandle(Database& db, HKEY key, REGSAM needed, KeyHandle* handle) {
  if (const LSTATUS status = LookupHandle(key, handle); status != ERROR_SUCCESS) return status;
  if (const LSTATUS status = RequireAccess(*handle, needed); status != ERROR_SUCCESS) return status;
  return RequireAlive(db, *handle);
}

}  // namespace platform::registry
