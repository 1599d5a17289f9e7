// A fresh machine in a temporary folder, made the process's machine for the
// lifetime of the object and removed afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "platform/machine.h"

namespace test {

// How much faster than real time the tests' fast machines run. A sanitizer
// build's programs start and work several times slower, so its machines run
// slower too: every wait keeps the same share of the programs' work.
#ifdef KV_SANITIZE_BUILD
inline constexpr double kFastTimeScale = 0.05;
#else
inline constexpr double kFastTimeScale = 0.01;
#endif

class TestMachine {
 public:
  // `os` is a preset name of `kvmachine new --os`.
  explicit TestMachine(const std::string& os = "win10-x64");
  explicit TestMachine(const platform::MachineSpec& spec);
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path DriveC() const { return root_ / "drive_c"; }

 private:
  void Create(const platform::MachineSpec& spec);
  std::filesystem::path root_;
};

// A unique empty temporary folder, removed by the caller.
std::filesystem::path MakeTempFolder(const std::string& prefix);

}  // namespace test
