// The registry: the machine's registry.db (SQLite, WAL), opened directly by
// every process. Each call is one transaction, so several processes may work
// on it at once; a call that cannot get the database within the lock time-out
// (a few seconds) fails with ERROR_LOCK_VIOLATION, a damaged database gives
// ERROR_BADDB, a missing or unreadable one ERROR_CANTOPEN. The standard keys
// are created by the first call on a fresh machine. Open handles stay valid
// in a child after fork().
//
// Windows semantics the programs rely on:
//  - Key and value names compare case-insensitively and keep the case they
//    were created with. Paths use '\'; a leading '\' gives ERROR_BAD_PATHNAME,
//    repeated and trailing separators are ignored. A name component longer
//    than 255 characters (value names: 16383) is ERROR_INVALID_PARAMETER.
//  - Functions return the error code and leave the last-error alone.
//  - Missing key or value: ERROR_FILE_NOT_FOUND. A handle whose key was
//    deleted (by anyone) gives ERROR_KEY_DELETED. Unknown or closed handles:
//    ERROR_INVALID_HANDLE.
//  - Access is checked against the REGSAM a handle was opened with
//    (ERROR_ACCESS_DENIED): values need KEY_QUERY_VALUE / KEY_SET_VALUE,
//    enumerating sub-keys KEY_ENUMERATE_SUB_KEYS. Creating or opening a
//    sub-key ignores the parent handle's access, as Windows does.
//  - HKEY_LOCAL_MACHINE itself takes no values and no new sub-keys, and its
//    hives (HKLM\SOFTWARE, HKLM\SYSTEM) and HKLM\SOFTWARE\WOW6432Node cannot
//    be deleted: ERROR_ACCESS_DENIED.
//  - Value data is stored as Windows stores it: REG_SZ, REG_EXPAND_SZ and
//    REG_MULTI_SZ as UTF-16LE with exactly the characters the caller counted
//    in cbData (NULs included), REG_DWORD as 4 bytes little endian, anything
//    else raw. The W functions take and give WCHAR strings with sizes in
//    characters × sizeof(WCHAR); no terminator is added on the way out.
//  - Enumeration: sub-keys sorted by upcased name, values in the order they
//    were first created (rewriting a value keeps its place).
//  - 32-bit view: on a 64-bit machine a 32-bit process (or a caller passing
//    KEY_WOW64_32KEY) that walks through HKLM\SOFTWARE lands in
//    HKLM\SOFTWARE\WOW6432Node, unless the next name is WOW6432Node itself.
//    A handle keeps the view it was opened with; KEY_WOW64_64KEY and
//    KEY_WOW64_32KEY choose one explicitly (both at once:
//    ERROR_INVALID_PARAMETER). On a 32-bit machine both flags are ignored.
//    HKCU is not redirected.
//  - Keys are always non-volatile (REG_OPTION_VOLATILE is accepted and
//    ignored); classes and security descriptors are not kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"

using PFILETIME = FILETIME*;

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;

// The predefined keys, as Windows sign-extends them on 64-bit.
inline const HKEY HKEY_CURRENT_USER =
    reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(0x80000001)));
inline const HKEY HKEY_LOCAL_MACHINE =
    reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(0x80000002)));

// Error codes the registry reports beyond win_types.h.

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Creates the key and any missing keys above it, or opens it when it exists
// (`disposition` tells which). `subKey` NULL or "" opens a new handle to `key`.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM sam,
                        void* securityAttributes, PHKEY result, LPDWORD disposition);
// `result` is set to NULL on failure.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM sam, PHKEY result);
// Closing a predefined key succeeds and does nothing.
LSTATUS RegCloseKey(HKEY key);

// `name` NULL or "" is the key's default value. NULL data with cbData > 0:
// ERROR_NOACCESS.
LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData);
// Null `data` with `cbData` gives the size; a buffer smaller than the value
// gives ERROR_MORE_DATA with the size needed in *cbData (and *type set); data
// without cbData is ERROR_INVALID_PARAMETER. A default value never set:
// ERROR_FILE_NOT_FOUND.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD cbData);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name);

// Deletes a key without sub-keys (with sub-keys: ERROR_ACCESS_DENIED) and its
// values. `subKey` "" deletes `key` itself; NULL is ERROR_INVALID_PARAMETER.
// The Ex form takes the view flags in `sam`.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
LSTATUS RegDeleteKeyExW(HKEY key, LPCWSTR subKey, REGSAM sam, DWORD reserved);
// Deletes the sub-key with all its sub-keys and values; with NULL `subKey`
// empties `key` (values and sub-keys) and keeps it, which needs a handle
// opened with DELETE, KEY_ENUMERATE_SUB_KEYS and KEY_QUERY_VALUE.
LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey);

// `nameSize` is in characters and must leave room for the NUL (else
// ERROR_MORE_DATA, *nameSize unchanged); on success it receives the length
// without NUL. Past the last item: ERROR_NO_MORE_ITEMS.
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPWSTR keyClass,
                      LPDWORD classSize, PFILETIME lastWriteTime);
// As RegEnumKeyExW for the name, and as RegQueryValueExW for type and data.
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD cbData);
// Counts, longest sub-key and value names (characters, no NUL), largest value
// data (bytes as RegQueryValueExW reports it) and the last write time. Class
// and security sizes are reported as 0.
LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                         LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                         PFILETIME lastWriteTime);
// Every call is already committed; this only checks the handle.
LSTATUS RegFlushKey(HKEY key);

namespace platform {

// A value as the registry stores it: strings as UTF-16LE bytes.
struct RegistryValue {
  std::wstring name;  // "" is the default value
  DWORD type = REG_NONE;
  std::vector<BYTE> data;

  // The data as UTF-16LE text, every stored character kept (NULs included).
  std::wstring Text() const;
  // The text up to its first NUL.
  std::wstring String() const;
  // REG_MULTI_SZ items: the text split at NULs, ending at the empty item that
  // terminates the list (or at the end of the data).
  std::vector<std::wstring> Strings() const;
  // The number when the data is exactly 4 bytes.
  std::optional<DWORD> Dword() const;
};

// UTF-16LE bytes of `text`, for building string values.
std::vector<BYTE> RegistryStringData(const std::wstring& text);

// The stored form of values, for tools that copy them byte for byte.
LSTATUS RegGetStoredValue(HKEY key, const std::wstring& name, RegistryValue* value);
LSTATUS RegSetStoredValue(HKEY key, const RegistryValue& value);
// All values in enumeration order, and all sub-key names in enumeration order.
LSTATUS RegListStoredValues(HKEY key, std::vector<RegistryValue>* values);
LSTATUS RegListSubKeys(HKEY key, std::vector<std::wstring>* names);

// How long a call waits for another process's write (default 5 s).
void SetRegistryLockTimeout(std::chrono::milliseconds timeout);

}  // namespace platform
