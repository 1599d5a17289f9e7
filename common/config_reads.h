// Single-key reads of the package configuration at run time. Each goes to the
// file afresh, with the empty string as default, into a fixed buffer.
#pragma once

#include <string>

// Buffer limits, in characters without the terminating NUL.
constexpr unsigned kShortValueChars = 31;    // start-up keys, plugin switches, language names, tray hint
constexpr unsigned kChoiceValueChars = 127;  // [Language] DefaultLanguage, [Skin] DefaultSkin
constexpr unsigned kPathValueChars = 255;    // [LastINI] Path

// The value cut to `maxChars`; empty when absent.
std::wstring ReadConfigText(const std::wstring& file, const wchar_t* section, const wchar_t* key,
                            unsigned maxChars = kShortValueChars);

// Lenient decimal conversion (leading digits, 0 when there are none);
// `absentValue` when the key is absent or empty.
int ReadConfigInt(const std::wstring& file, const wchar_t* section, const wchar_t* key, int absentValue = 0);

// Strict conversion for the keys that must be present and numeric: raises
// the component library's EConvertError otherwise.
int ReadConfigIntStrict(const std::wstring& file, const wchar_t* section, const wchar_t* key);

// [DefaultSet] V7ch1Scalar is kept in tenths: 15 gives 1.5; absent gives 2.0.
float ReadV7ch1Scalar(const std::wstring& file);
