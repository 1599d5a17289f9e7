// Files the library reads for the programs: a Windows path of the machine
// ("C:\..."), or an absolute host path (tests, form files).
#pragma once

#include <filesystem>
#include <string>

namespace ui {

// Empty when a Windows path cannot be mapped.
std::filesystem::path HostPathOf(const std::wstring& fileName);

}  // namespace ui
