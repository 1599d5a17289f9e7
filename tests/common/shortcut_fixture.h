// A machine of a given Windows layout, run as the package's 32-bit programs
// run, with the places a person looks for shortcuts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "tests/support/test_machine.h"

namespace shortcut_test {

struct Layout {
  const char* os;
  const char* programs;  // the all-users Programs menu, below drive C:
  const char* desktop;   // the user's desktop, below drive C:
};

inline const Layout kLayouts[] = {
    {"win7-x64-sp1", "ProgramData/Microsoft/Windows/Start Menu/Programs", "Users/User/Desktop"},
    {"winxp-x86", "Documents and Settings/All Users/Start Menu/Programs",
     "Documents and Settings/User/Desktop"},
};

inline void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.os; }

inline std::string LayoutName(const ::testing::TestParamInfo<Layout>& info) {
  std::string name = info.param.os;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

class ShortcutTest : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    machine_ = std::make_unique<test::TestMachine>(GetParam().os);
    platform::SetProcessBitsForTesting(32);
  }

  const test::TestMachine& Machine() const { return *machine_; }
  std::filesystem::path Programs() const { return machine_->DriveC() / GetParam().programs; }
  std::filesystem::path Desktop() const { return machine_->DriveC() / GetParam().desktop; }

  // The target of the link at a host path, read as Windows would read it;
  // nullopt when there is no readable link there.
  static std::optional<std::wstring> LinkTarget(const std::filesystem::path& host) {
    if (!std::filesystem::is_regular_file(host)) return std::nullopt;
    platform::ShellLink link;
    if (link.Load(platform::WindowsPathOf(host)) != S_OK) return std::nullopt;
    // The package's shortcuts carry the target and nothing else.
    EXPECT_EQ(link.GetArguments(), L"");
    EXPECT_EQ(link.GetWorkingDirectory(), L"");
    EXPECT_EQ(link.GetDescription(), L"");
    EXPECT_EQ(link.GetIconLocation(nullptr), L"");
    return link.GetPath();
  }

  // Every entry below `folder`, relative, sorted; folders end in '/'.
  static std::vector<std::string> Tree(const std::filesystem::path& folder) {
    std::vector<std::string> entries;
    if (!std::filesystem::exists(folder)) return entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      std::string name = std::filesystem::relative(entry.path(), folder).string();
      if (entry.is_directory()) name += '/';
      entries.push_back(name);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }

 private:
  std::unique_ptr<test::TestMachine> machine_;
};

}  // namespace shortcut_test
