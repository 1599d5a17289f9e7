// The changes WritePrivateProfileStringW makes, as new file bytes: only the
// lines concerned change; everything else is copied byte for byte.
#pragma once

#include <string>
#include <string_view>

#include "platform/profile/profile_file.h"

namespace platform::profile {

// Replaces the key's line, adds the key after the last non-blank line of its
// section, or appends the section with the key at the end of the file.
std::string SetValue(const ProfileFile& file, std::wstring_view section, std::wstring_view key,
                     std::wstring_view value);
// Removes the key's line; the bytes are unchanged when there is no such key.
std::string DeleteKey(const ProfileFile& file, std::wstring_view section, std::wstring_view key);
// Removes the header and every line up to the next header.
std::string DeleteSection(const ProfileFile& file, std::wstring_view section);

}  // namespace platform::profile
