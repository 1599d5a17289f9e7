// The HID interfaces of the test's machine as a program enumerates them.
#pragma once

#include <string>

namespace test {

// The path of the first present HID interface whose path holds `part`;
// empty when none does.
std::wstring HidPath(const std::wstring& part);

}  // namespace test
