#include "tests/package/package_machine.h"

#include <algorithm>

#include "base/text.h"

namespace test {

PackageMachine::PackageMachine() : machine_("win10-x64") {
  std::filesystem::copy(BuiltPackage(), machine_.DriveC() / "Setup",
                        std::filesystem::copy_options::recursive);
}

std::filesystem::path PackageMachine::BuiltPackage() {
  return std::filesystem::path(KV_BIN_DIR) / ".." / "package";
}

std::wstring PackageMachine::SetupPath(const std::wstring& relative) { return L"C:\\Setup\\" + relative; }

std::filesystem::path PackageMachine::HostPath(const std::wstring& relative) const {
  std::string path = base::WideToUtf8(relative);
  std::replace(path.begin(), path.end(), '\\', '/');
  return machine_.DriveC() / "Setup" / path;
}

std::vector<std::string> SubfolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test
