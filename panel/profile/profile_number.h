// The integers of a profile: whole decimal or "0x" hexadecimal text.
#pragma once

#include <optional>
#include <string>

namespace panel {

// Nothing when the text is empty, is no number, has anything besides the
// digits (a blank, a plus, a second prefix) or does not fit an int.
std::optional<int> ProfileNumber(const std::wstring& text);

// A key of `profile` read into a 256-character buffer, as a number.
std::optional<int> ReadProfileNumber(const std::wstring& profile, const wchar_t* section, const wchar_t* key);

// A key's full text, up to 255 characters; empty when absent.
std::wstring ReadProfileText(const std::wstring& profile, const wchar_t* section, const wchar_t* key);

}  // namespace panel
