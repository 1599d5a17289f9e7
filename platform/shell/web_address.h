// Web addresses handed to ShellExecuteExW, and the machine's default
// browser that opens them.
#pragma once

#include <string_view>

#include "platform/win_types.h"

namespace platform {

// "http://…" or "https://…", the scheme in any case.
bool IsWebAddress(std::wstring_view file);

// Opens `address` in the default browser: one line in the machine's
// opened-URL list and a debug-output line. 0, or the Windows error code.
DWORD OpenInDefaultBrowser(std::wstring_view address);

}  // namespace platform
