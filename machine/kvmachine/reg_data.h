// Value types and data as `reg query` shows them and `reg add` reads them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace kvmachine {

// "REG_SZ", ...; other numbers as "0x..." .
std::wstring TypeName(DWORD type);
// The types `reg add /t` accepts (any case).
std::optional<DWORD> TypeFromName(const std::wstring& name);

// The data column of `reg query`: strings up to their NUL, REG_MULTI_SZ items
// joined with "\0", numbers as 0x hex, everything else as upper-case hex.
std::wstring DisplayData(const platform::RegistryValue& value);

// The stored bytes for `reg add /t type /d data`: strings get their NUL,
// REG_MULTI_SZ items are split at `separator` (or at the two characters "\0"
// when it is L'\0'), numbers are decimal or 0x hex, REG_BINARY hex digits.
// False with `error` set when the data does not fit the type.
bool ParseAddData(DWORD type, const std::wstring& data, wchar_t separator, std::vector<BYTE>* stored,
                  std::string* error);

}  // namespace kvmachine
