// A fresh machine per test, with helpers to arrange and inspect drive C:
// from the host side.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/process.h"
#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"

namespace files_test {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { machine_ = std::make_unique<test::TestMachine>(Os()); }
  void TearDown() override {
    platform::SetCurrentFolder(L"C:\\");
    machine_.reset();
  }
  virtual std::string Os() const { return "win10-x64"; }

  void UseMachine(const std::string& os) {
    machine_.reset();
    machine_ = std::make_unique<test::TestMachine>(os);
  }

  std::filesystem::path DriveC() const { return machine_->DriveC(); }

  // Writes a file below drive_c/ (folders created), as the host sees it.
  std::filesystem::path PutFile(const std::string& relative, const std::string& bytes = "x") {
    return test::PutHostFile(DriveC() / relative, bytes);
  }

  static std::string HostRead(const std::filesystem::path& path) { return test::ReadHostFile(path); }

  // The names in a host folder, sorted; shows stray temporary files.
  static std::vector<std::string> HostNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::unique_ptr<test::TestMachine> machine_;
};

}  // namespace files_test
