// Reading values as the programs do: through the private-profile functions,
// split into items, numbers converted strictly.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace test {

// The value of [section] key of a Windows-path file, read into a buffer of
// `bufferChars` characters; nullopt when the key is absent.
std::optional<std::wstring> ProfileValue(const std::wstring& file, const std::wstring& section,
                                         const std::wstring& key, unsigned bufferChars = 256);
// The key names of a section, in file order.
std::vector<std::wstring> ProfileKeys(const std::wstring& file, const std::wstring& section);

// The setup and uninstall programs' split: at every comma.
std::vector<std::wstring> SplitAtCommas(const std::wstring& value);

// The component library's strict integer conversion: decimal (or $hex) with
// an optional sign, nothing else.
std::optional<long long> StrictInt(const std::wstring& item);

}  // namespace test
