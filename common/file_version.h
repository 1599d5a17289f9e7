// The fixed file version of an executable as text.
#pragma once

#include <string>

#include "platform/win_types.h"

// Writes "major.minor.build.revision" into `out` (room for up to 260
// characters). 0 success — also when the record's signature is not
// 0xFEEF04BD, in which case `out` is unchanged; 1 no version information;
// 2 it cannot be read; 3 the root block cannot be queried; 4 it is empty.
int GetFileVersionText(LPCWSTR fileName, LPWSTR out);

// The running program's own version text; empty when its file has none.
std::wstring OwnFileVersionText();
