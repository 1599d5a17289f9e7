// Text helpers: conversions between the wide string and the encodings Windows
// programs meet on disk (UTF-8, UTF-16LE, the ANSI code page Windows-1252),
// and the case folding Windows applies to names.
//
// std::wstring holds one code point per wchar_t (32 bits on this host).
#pragma once

#include <string>
#include <string_view>

namespace base {

// UTF-8. Malformed input (bad lead or continuation bytes, overlong forms,
// encoded surrogates, values past U+10FFFF, a cut-off sequence) decodes to
// U+FFFD, one per maximal invalid subpart, as Windows does since Vista.
std::wstring Utf8ToWide(std::string_view text);
// Lone surrogates and values past U+10FFFF are written as U+FFFD; an adjacent
// high/low surrogate pair is combined into its code point.
std::string WideToUtf8(std::wstring_view text);

// UTF-16LE bytes (no BOM handling: callers strip it). Surrogate pairs are
// combined; a lone surrogate is kept as its unit; an odd trailing byte is
// ignored.
std::wstring Utf16LeToWide(std::string_view bytes);
// Characters past U+FFFF become surrogate pairs; values past U+10FFFF U+FFFD.
std::string WideToUtf16Le(std::wstring_view text);

// The ANSI code page, Windows-1252. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same
// value, as Windows maps them.
std::wstring AnsiToWide(std::string_view text);
// Characters without a byte in the code page become '?' and set *lossy
// (which is otherwise set to false). No best-fit mapping.
std::string WideToAnsi(std::wstring_view text, bool* lossy = nullptr);

// ASCII-only case folding: other characters are left alone.
wchar_t AsciiUpper(wchar_t c);
wchar_t AsciiLower(wchar_t c);
std::wstring AsciiUpper(std::wstring_view text);
bool EqualsIgnoreAsciiCase(std::wstring_view a, std::wstring_view b);
// <0, 0, >0 like wcscmp, comparing ASCII-upcased characters.
int CompareIgnoreAsciiCase(std::wstring_view a, std::wstring_view b);

// The upcasing Windows applies to names that compare case-insensitively
// (registry keys, file names, INI sections and keys). Covers ASCII, the
// Latin-1 Supplement (à–þ except ÷, and ÿ → Ÿ), and the Greek and Cyrillic
// blocks — a subset of Windows' full upcase table, enough for the scripts the
// package's names use. Other characters are returned unchanged.
wchar_t UpcaseChar(wchar_t c);
bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b);
// Orders as NTFS orders names: by upcased UTF-16 code unit, so a character
// past U+FFFF sorts by its high surrogate (below U+E000).
int CompareIgnoreCase(std::wstring_view a, std::wstring_view b);

}  // namespace base
