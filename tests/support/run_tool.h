// Runs the built kvmachine as a child process, the way a person would, and
// captures what it printed.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test {

struct ToolResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// `environment` entries are added to (or, with an empty value, removed from)
// the test's own environment for the child.
ToolResult RunKvmachine(const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& environment = {});

// The same with KV_MACHINE set to `machine`.
ToolResult RunKvmachineOn(const std::filesystem::path& machine, const std::vector<std::string>& args);

}  // namespace test
