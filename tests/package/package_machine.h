// The built package folder on a fresh machine, as the setup folder that
// kvinstall would run from (C:\Setup), so the tests read it with the
// programs' own readers.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/support/test_machine.h"

namespace test {

class PackageMachine {
 public:
  PackageMachine();

  // The built package folder on the host.
  static std::filesystem::path BuiltPackage();
  // L"C:\\Setup\\" + `relative` (backslashes).
  static std::wstring SetupPath(const std::wstring& relative);
  std::filesystem::path HostPath(const std::wstring& relative) const;

 private:
  TestMachine machine_;
};

// "<top>\\[<resolution>\\]<name>\\": a language or skin folder of the package,
// below its screen-size folder when one is given.
inline std::wstring PackageFolder(const std::string& top, const std::string& resolution,
                                  const std::string& name) {
  const std::string res = resolution.empty() ? "" : resolution + "\\";
  return base::Utf8ToWide(top + "\\" + res + name + "\\");
}

// Names of the subfolders of a host folder, sorted.
std::vector<std::string> SubfolderNames(const std::filesystem::path& folder);

// The screen-size folders every skin with sub-folders and every language has.
inline const std::vector<std::string> kResolutionFolders = {"1920x1080", "1366x768", "960x540"};
inline const std::vector<std::string> kLanguages = {"English", "French", "German", "Russian"};

}  // namespace test
