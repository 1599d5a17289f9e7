// The texts of the machine's debug log, one per debug-output call.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"

namespace test {

// Each line is "<time> <pid> <program> <text>"; this returns the texts.
inline std::vector<std::string> DebugLogTexts(const TestMachine& machine) {
  std::ifstream in(machine.Root() / "debug.log");
  std::vector<std::string> texts;
  for (std::string line; std::getline(in, line);) {
    size_t pos = 0;
    for (int field = 0; field < 3; ++field) pos = line.find(' ', pos) + 1;
    texts.push_back(line.substr(pos));
  }
  return texts;
}

}  // namespace test
