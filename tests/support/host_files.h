// Files as the host sees them, for tests that arrange or inspect a machine's
// drive behind the programs' backs.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/test_machine.h"

namespace test {

// Writes `bytes` to `path`, creating the folders above it.
inline std::filesystem::path PutHostFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The whole file; empty when it cannot be read.
inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes a file below the machine's drive C: (`relative` with '/' separators).
inline void WriteMachineFile(const TestMachine& machine, const std::string& relative,
                             const std::string& bytes) {
  PutHostFile(machine.DriveC() / relative, bytes);
}

}  // namespace test
