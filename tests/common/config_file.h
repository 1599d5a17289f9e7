// Writes a configuration file onto the machine's drive C:.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_machine.h"

namespace test {

// `relative` is below drive C:, with '/' separators; `text` is written as is.
inline void WriteMachineFile(const TestMachine& machine, const std::string& relative, const std::string& text) {
  const auto path = machine.DriveC() / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace test
