// Lenient number reading as the C runtime does it.
#pragma once

#include <string_view>

namespace base {

// _wtoi: skips leading white space (space, \t \n \v \f \r), takes an optional
// sign and the decimal digits that follow, and stops at the first other
// character. No digits give 0; a value out of range saturates to INT_MAX or
// INT_MIN, as the Microsoft runtime does.
int LeadingInt(std::wstring_view text);

}  // namespace base
