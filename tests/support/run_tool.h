// Runs the built kvmachine as a child process, the way a person would, and
// captures what it printed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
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

// A kvmachine that keeps running (e.g. `log -f`) until Stop(); its output so
// far can be read at any time.
class RunningTool {
 public:
  RunningTool(const std::filesystem::path& machine, const std::vector<std::string>& args);
  ~RunningTool();
  RunningTool(const RunningTool&) = delete;
  RunningTool& operator=(const RunningTool&) = delete;

  std::string Output() const;
  std::string Errors() const;  // its standard error so far
  // Waits up to `seconds` until the output holds `text`.
  bool WaitForOutput(const std::string& text, double seconds = 5) const;
  // Waits up to `seconds` for the process to end by itself: its exit
  // status, or nullopt while it still runs.
  std::optional<int> WaitForExit(double seconds);
  // Ends the process and returns its exit status.
  int Stop();

 private:
  pid_t pid_ = -1;
  std::optional<int> exitStatus_;  // once it ended by itself
  std::filesystem::path out_;
  std::filesystem::path err_;
};

}  // namespace test
