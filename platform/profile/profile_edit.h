// The changes WritePrivateProfileStringW makes, as new file bytes: only the
// lines concerned change, and text before the first header gets an empty
// line after it; everything else is copied byte for byte.
#pragma once

#include <string>
#include <string_view>

#include "platform/profile/profile_file.h"

namespace platform::profile {

// Replaces the key's line (ending it when it was the last line without a
// break), adds the key after the last key line of its section (before any
// comments that close it), or appends the section with the key at the end.
std::string SetValue(const ProfileFile& file, std::wstring_view section, std::wstring_view key,
                     std::wstring_view value);
// Removes the key's line; the bytes are unchanged when there is no such key.
std::string DeleteKey(const ProfileFile& file, std::wstring_view section, std::wstring_view key);
// Removes the header and every line up to the next header but the comments.
std::string DeleteSection(const ProfileFile& file, std::wstring_view section);

}  // namespace platform::profile
