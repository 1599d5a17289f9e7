// A fresh machine per test and host-side helpers for looking at link files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/process.h"
#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"

namespace shell_test {

class ShellLinkTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetCurrentFolder(L"C:\\"); }

  std::filesystem::path DriveC() const { return machine_.DriveC(); }

  std::filesystem::path PutFile(const std::string& relative, const std::string& bytes) {
    return test::PutHostFile(DriveC() / relative, bytes);
  }

  static std::string HostRead(const std::filesystem::path& path) { return test::ReadHostFile(path); }

 private:
  test::TestMachine machine_{"win7-x64-sp1"};
};

}  // namespace shell_test
