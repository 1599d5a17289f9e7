#include "tests/support/test_machine.h"

#include <stdlib.h>

#include <cstdio>
#include <stdexcept>

#include "platform/process.h"

namespace test {

std::filesystem::path MakeTempFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  return pattern;
}

TestMachine::TestMachine(const std::string& os) {
  auto spec = platform::OsPreset(os);
  if (!spec) throw std::runtime_error("unknown OS preset " + os);
  Create(*spec);
}

TestMachine::TestMachine(const platform::MachineSpec& spec) { Create(spec); }

void TestMachine::Create(const platform::MachineSpec& spec) {
  root_ = MakeTempFolder("kvtest-machine");
  std::string error;
  if (!platform::CreateMachine(root_, spec, &error, /*replace=*/true) ||
      !platform::UseMachine(root_, &error)) {
    throw std::runtime_error("test machine: " + error);
  }
  setenv("KV_MACHINE", root_.c_str(), 1);
  // Each test starts where a freshly started program would.
  platform::SetCurrentFolder(L"C:\\");
}

TestMachine::~TestMachine() {
  platform::SetProcessBitsForTesting(0);
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

}  // namespace test
