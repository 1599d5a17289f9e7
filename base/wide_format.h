// printf-style formatting of wide strings with the Microsoft wide-printf
// conventions the programs were written against, cut to a caller's buffer.
//
// In the wide format:
//   %s %c          wide string / character (as %ls %lc, %ws %wc)
//   %S %hs %C %hc  narrow (char) string / character, read as Windows-1252
//   %d %i %u %x %X %o  with h, hh, l (32-bit, as on Windows), ll, I64, I32,
//                  I (pointer-sized), z, j, t
//   %e %f %g %a (and upper-case forms), %p (upper-case hex, pointer width), %%
// with flags "-+ #0", width and precision, either of which may be "*".
// A null string argument prints "(null)". %n is refused: it and any unknown
// conversion are copied to the output as written, consuming no argument.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace base {

// The result holds at most bufferChars - 1 characters, as a buffer of
// bufferChars wide characters with its terminating NUL would. bufferChars 0
// gives an empty string.
std::wstring FormatWide(size_t bufferChars, const wchar_t* format, ...);
std::wstring FormatWideV(size_t bufferChars, const wchar_t* format, va_list args);

}  // namespace base
