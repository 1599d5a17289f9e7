#include "machine/kvmachine/host_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace kvmachine {

int RunHostProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::filesystem::path FindQtHelper(const platform::Machine& machine, const std::string& name) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && std::filesystem::exists(self.parent_path() / name)) return self.parent_path() / name;
  return std::filesystem::path(machine.Spec().binFolder) / name;
}

}  // namespace kvmachine
