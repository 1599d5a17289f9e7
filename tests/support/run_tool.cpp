#include "tests/support/run_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/host_files.h"

extern char** environ;

namespace test {
namespace {

std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (!changes.count(text.substr(0, text.find('=')))) result.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (!value.empty()) result.push_back(name + "=" + value);
  }
  return result;
}

std::filesystem::path TemporaryFile(const char* prefix) {
  std::string name = std::string("/tmp/") + prefix + "-XXXXXX";
  close(mkstemp(name.data()));
  return name;
}

// Starts kvmachine with its output going to the two files; -1 when it cannot start.
pid_t Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment,
            const std::filesystem::path& out, const std::filesystem::path& err) {
  const std::string program = std::string(KV_BIN_DIR) + "/kvmachine";
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = ChildEnvironment(environment);
  std::vector<char*> envp;
  for (auto& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ToolResult RunKvmachine(const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& environment) {
  const auto out = TemporaryFile("kvtool-out");
  const auto err = TemporaryFile("kvtool-err");
  ToolResult result;
  result.exitCode = WaitFor(Spawn(args, environment, out, err));
  result.out = ReadHostFile(out);
  result.err = ReadHostFile(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

ToolResult RunKvmachineOn(const std::filesystem::path& machine, const std::vector<std::string>& args) {
  return RunKvmachine(args, {{"KV_MACHINE", machine.string()}});
}

RunningTool::RunningTool(const std::filesystem::path& machine, const std::vector<std::string>& args)
    : out_(TemporaryFile("kvtool-out")), err_(TemporaryFile("kvtool-err")) {
  pid_ = Spawn(args, {{"KV_MACHINE", machine.string()}}, out_, err_);
}

RunningTool::~RunningTool() {
  Stop();
  std::filesystem::remove(out_);
  std::filesystem::remove(err_);
}

std::string RunningTool::Output() const { return ReadHostFile(out_); }
std::string RunningTool::Errors() const { return ReadHostFile(err_); }

bool RunningTool::WaitForOutput(const std::string& text, double seconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (Output().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::optional<int> RunningTool::WaitForExit(double seconds) {
  if (pid_ < 0) return exitStatus_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitStatus_;
    }
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int RunningTool::Stop() {
  if (pid_ < 0) return exitStatus_.value_or(-1);
  kill(pid_, SIGTERM);
  const int status = WaitFor(pid_);
  pid_ = -1;
  return status;
}

}  // namespace test
