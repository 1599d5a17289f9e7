#include "platform/registry/registry_store.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/text.h"

namespace platform::registry {
namespace {

// Upcased UTF-16BE: byte order is UTF-16 code unit order, so the index sorts
// sub-keys as Windows enumerates them.
std::string Fold(std::wstring_view name) {
  std::wstring upper(name);
  for (wchar_t& c : upper) c = base::UpcaseChar(c);
  std::string bytes = base::WideToUtf16Le(upper);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

int64_t Now() {
  constexpr int64_t kEpochDifference = 116444736000000000;  // 1601 → 1970 in 100 ns ticks
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100 + kEpochDifference;
}

void InsertRoot(Database& db, int64_t id, const char* name) {
  db.Prepare("INSERT INTO keys (id, parent, name, fold, written) VALUES (?1, NULL, ?2, x'', ?3)")
      .Bind(1, id)
      .Bind(2, name)
      .Bind(3, Now())
      .Step();
}

// Creates the missing keys of a path.
void CreatePath(Database& db, int64_t root, std::wstring_view path) {
  int64_t key = root;
  while (!path.empty()) {
    const size_t end = std::min(path.find(L'\\'), path.size());
    const std::wstring_view name = path.substr(0, end);
    const auto child = FindChild(db, key, name);
    key = child ? *child : CreateChild(db, key, name);
    path.remove_prefix(std::min(end + 1, path.size()));
  }
}

RegistryValue ReadValue(const Statement& row) {
  RegistryValue value;
  value.name = base::Utf8ToWide(row.Text(0));
  value.type = static_cast<DWORD>(row.Int(1));
  value.data = row.Blob(2);
  return value;
}

// Deletes the values and keys below `id` (not `id` itself).
void DeleteBelow(Database& db, int64_t id) {
  db.Prepare(
        "WITH RECURSIVE below(id) AS (SELECT id FROM keys WHERE parent = ?1"
        "  UNION ALL SELECT keys.id FROM keys JOIN below ON keys.parent = below.id)"
        "DELETE FROM vals WHERE key IN (SELECT id FROM below)")
      .Bind(1, id)
      .Step();
  db.Prepare(
        "WITH RECURSIVE below(id) AS (SELECT id FROM keys WHERE parent = ?1"
        "  UNION ALL SELECT keys.id FROM keys JOIN below ON keys.parent = below.id)"
        "DELETE FROM keys WHERE id IN (SELECT id FROM below)")
      .Bind(1, id)
      .Step();
}

std::optional<int64_t> ParentOf(Database& db, int64_t id) {
  Statement row = db.Prepare("SELECT parent FROM keys WHERE id = ?1");
  row.Bind(1, id);
  if (!row.Step()) return std::nullopt;
  return row.Int(0);
}

}  // namespace

void CreateStandardKeys(Database& db) {
  struct StandardKey {
    int64_t root;
    const wchar_t* path;
    bool only64Bit;  // the 32-bit view exists on 64-bit machines only
  };
  static constexpr StandardKey kKeys[] = {
      {kHklmId, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", false},
      {kHklmId, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", false},
      {kHklmId, L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall", true},
      {kHklmId, L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run", true},
      {kHklmId, L"SYSTEM\\CurrentControlSet\\Services", false},
      {kHkcuId, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", false},
  };
  InsertRoot(db, kHklmId, "HKEY_LOCAL_MACHINE");
  InsertRoot(db, kHkcuId, "HKEY_CURRENT_USER");
  for (const StandardKey& key : kKeys) {
    if (!key.only64Bit || db.Is64BitMachine()) CreatePath(db, key.root, key.path);
  }
}

std::optional<int64_t> FindChild(Database& db, int64_t parent, std::wstring_view name) {
  const std::string fold = Fold(name);
  Statement row = db.Prepare("SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
  row.Bind(1, parent).BindBlob(2, fold.data(), fold.size());
  if (!row.Step()) return std::nullopt;
  return row.Int(0);
}

int64_t CreateChild(Database& db, int64_t parent, std::wstring_view name) {
  const std::string fold = Fold(name);
  db.Prepare("INSERT INTO keys (parent, name, fold, written) VALUES (?1, ?2, ?3, ?4)")
      .Bind(1, parent)
      .Bind(2, base::WideToUtf8(name))
      .BindBlob(3, fold.data(), fold.size())
      .Bind(4, Now())
      .Step();
  const int64_t id = db.LastInsertId();
  Touch(db, parent);
  return id;
}

bool KeyExists(Database& db, int64_t id) { return ParentOf(db, id).has_value(); }

bool IsProtectedKey(Database& db, int64_t id) {
  if (id == kHklmId || id == kHkcuId) return true;
  // A hive, or the 32-bit view's root below HKLM\SOFTWARE.
  Statement row = db.Prepare(
      "SELECT key.parent, parent.parent, key.fold FROM keys AS key LEFT JOIN keys AS parent ON parent.id = "
      "key.parent"
      " WHERE key.id = ?1");
  row.Bind(1, id);
  if (!row.Step()) return false;
  if (row.Int(0) == kHklmId) return true;
  const std::vector<BYTE> fold = row.Blob(2);
  const std::string wow64Node = Fold(L"WOW6432Node");
  return row.Int(1) == kHklmId && std::string(fold.begin(), fold.end()) == wow64Node;
}

bool HasChildren(Database& db, int64_t id) {
  return db.Prepare("SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1").Bind(1, id).Step();
}

std::optional<KeyEntry> ChildAt(Database& db, int64_t parent, DWORD index) {
  Statement row = db.Prepare("SELECT id, name FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2");
  row.Bind(1, parent).Bind(2, static_cast<int64_t>(index));
  if (!row.Step()) return std::nullopt;
  return KeyEntry{row.Int(0), base::Utf8ToWide(row.Text(1))};
}

std::vector<std::wstring> ChildNames(Database& db, int64_t parent) {
  Statement row = db.Prepare("SELECT name FROM keys WHERE parent = ?1 ORDER BY fold");
  row.Bind(1, parent);
  std::vector<std::wstring> names;
  while (row.Step()) names.push_back(base::Utf8ToWide(row.Text(0)));
  return names;
}

void DeleteTree(Database& db, int64_t id) {
  const auto parent = ParentOf(db, id);
  EmptyKey(db, id);
  db.Prepare("DELETE FROM keys WHERE id = ?1").Bind(1, id).Step();
  if (parent) Touch(db, *parent);
}

void EmptyKey(Database& db, int64_t id) {
  DeleteBelow(db, id);
  db.Prepare("DELETE FROM vals WHERE key = ?1").Bind(1, id).Step();
  Touch(db, id);
}

std::optional<RegistryValue> FindValue(Database& db, int64_t key, std::wstring_view name) {
  const std::string fold = Fold(name);
  Statement row = db.Prepare("SELECT name, type, data FROM vals WHERE key = ?1 AND fold = ?2");
  row.Bind(1, key).BindBlob(2, fold.data(), fold.size());
  if (!row.Step()) return std::nullopt;
  return ReadValue(row);
}

std::optional<RegistryValue> ValueAt(Database& db, int64_t key, DWORD index) {
  Statement row =
      db.Prepare("SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
  row.Bind(1, key).Bind(2, static_cast<int64_t>(index));
  if (!row.Step()) return std::nullopt;
  return ReadValue(row);
}

std::vector<RegistryValue> Values(Database& db, int64_t key) {
  Statement row = db.Prepare("SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id");
  row.Bind(1, key);
  std::vector<RegistryValue> values;
  while (row.Step()) values.push_back(ReadValue(row));
  return values;
}

void PutValue(Database& db, int64_t key, const RegistryValue& value) {
  const std::string fold = Fold(value.name);
  db.Prepare("UPDATE vals SET type = ?1, data = ?2 WHERE key = ?3 AND fold = ?4")
      .Bind(1, static_cast<int64_t>(value.type))
      .BindBlob(2, value.data.data(), value.data.size())
      .Bind(3, key)
      .BindBlob(4, fold.data(), fold.size())
      .Step();
  if (db.Changes() == 0) {
    db.Prepare("INSERT INTO vals (key, name, fold, type, data) VALUES (?1, ?2, ?3, ?4, ?5)")
        .Bind(1, key)
        .Bind(2, base::WideToUtf8(value.name))
        .BindBlob(3, fold.data(), fold.size())
        .Bind(4, static_cast<int64_t>(value.type))
        .BindBlob(5, value.data.data(), value.data.size())
        .Step();
  }
  Touch(db, key);
}

bool RemoveValue(Database& db, int64_t key, std::wstring_view name) {
  const std::string fold = Fold(name);
  db.Prepare("DELETE FROM vals WHERE key = ?1 AND fold = ?2")
      .Bind(1, key)
      .BindBlob(2, fold.data(), fold.size())
      .Step();
  if (db.Changes() == 0) return false;
  Touch(db, key);
  return true;
}

KeyCounts CountChildren(Database& db, int64_t key) {
  // length() counts characters of the UTF-8 text, one per wchar_t here.
  Statement row = db.Prepare("SELECT COUNT(*), COALESCE(MAX(length(name)), 0) FROM keys WHERE parent = ?1");
  row.Bind(1, key).Step();
  return KeyCounts{static_cast<DWORD>(row.Int(0)), static_cast<DWORD>(row.Int(1))};
}

int64_t LastWrite(Database& db, int64_t key) {
  Statement row = db.Prepare("SELECT written FROM keys WHERE id = ?1");
  row.Bind(1, key);
  return row.Step() ? row.Int(0) : 0;
}

void Touch(Database& db, int64_t key) {
  db.Prepare("UPDATE keys SET written = ?1 WHERE id = ?2").Bind(1, Now()).Bind(2, key).Step();
}

}  // namespace platform::registry
