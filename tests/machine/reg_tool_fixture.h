// A machine made with `kvmachine new` for the `kvmachine reg` tests, with
// the registry also open in this process to set up and check values.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/registry.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_machine.h"

namespace test {

class RegTool : public ::testing::Test {
 protected:
  void SetUp() override {
    const ToolResult made = RunKvmachine({"new", root_.string(), "--os", "win7-x64-sp1"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::string error;
    ASSERT_TRUE(platform::UseMachine(root_, &error)) << error;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  ToolResult Reg(std::vector<std::string> args) {
    args.insert(args.begin(), "reg");
    return RunKvmachineOn(root_, args);
  }

  // A key of this machine, opened in this process (64-bit view).
  HKEY Open(HKEY root, const wchar_t* path) {
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    opened_.push_back(key);
    return key;
  }

  std::vector<platform::RegistryValue> Values(HKEY key) {
    std::vector<platform::RegistryValue> values;
    EXPECT_EQ(platform::RegListStoredValues(key, &values), ERROR_SUCCESS);
    return values;
  }

  ~RegTool() override {
    for (HKEY key : opened_) RegCloseKey(key);
  }

  std::filesystem::path folder_ = MakeTempFolder("kvtest-reg");
  std::filesystem::path root_ = folder_ / "m";

 private:
  std::vector<HKEY> opened_;
};

}  // namespace test
