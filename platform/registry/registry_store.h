// Keys and values in registry.db, addressed by key id. Every function runs
// inside the caller's transaction (see Call) and throws Failure on database
// errors; names compare case-insensitively through their folded form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "platform/registry/registry_db.h"

namespace platform::registry {

// The keys a fresh registry starts with.
void CreateStandardKeys(Database& db);

struct KeyEntry {
  int64_t id = 0;
  std::wstring name;
};

std::optional<int64_t> FindChild(Database& db, int64_t parent, std::wstring_view name);
int64_t CreateChild(Database& db, int64_t parent, std::wstring_view name);
bool KeyExists(Database& db, int64_t id);
// Roots, the hives right below HKLM and HKLM\SOFTWARE\WOW6432Node.
bool IsProtectedKey(Database& db, int64_t id);
bool HasChildren(Database& db, int64_t id);
std::optional<KeyEntry> ChildAt(Database& db, int64_t parent, DWORD index);
std::vector<std::wstring> ChildNames(Database& db, int64_t parent);

// Removes the key, its values and everything below it.
void DeleteTree(Database& db, int64_t id);
// Removes the key's values and sub-keys, keeping the key.
void EmptyKey(Database& db, int64_t id);

std::optional<RegistryValue> FindValue(Database& db, int64_t key, std::wstring_view name);
std::optional<RegistryValue> ValueAt(Database& db, int64_t key, DWORD index);
std::vector<RegistryValue> Values(Database& db, int64_t key);
// Rewrites an existing value in place (keeping its name's case and its
// position) or appends a new one.
void PutValue(Database& db, int64_t key, const RegistryValue& value);
bool RemoveValue(Database& db, int64_t key, std::wstring_view name);

struct KeyCounts {
  DWORD subKeys = 0;
  DWORD maxSubKeyLength = 0;  // characters
};
KeyCounts CountChildren(Database& db, int64_t key);

// Last write time as FILETIME ticks (100 ns since 1601, UTC).
int64_t LastWrite(Database& db, int64_t key);
void Touch(Database& db, int64_t key);

}  // namespace platform::registry
