// Loaded libraries, as GetProcAddress needs to tell them from system modules.
#pragma once

#include "platform/modules.h"

namespace platform {

// True when `module` is a library LoadLibraryW gave; `*address` is then its
// export of that exact name, or nullptr.
bool FindLibraryExport(HMODULE module, const char* name, FARPROC* address);

}  // namespace platform
