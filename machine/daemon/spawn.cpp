#include "machine/daemon/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace kvdaemon {
namespace {

constexpr uint32_t kFileNotFound = 2;    // ERROR_FILE_NOT_FOUND
constexpr uint32_t kAccessDenied = 5;    // ERROR_ACCESS_DENIED
constexpr uint32_t kBadExeFormat = 193;  // ERROR_BAD_EXE_FORMAT

// The XDG runtime folder, in the machine's folder, of programs whose starter has none.
constexpr char kRuntimeFolder[] = "run/xdg-runtime";

const char* const kIdentityVariables[] = {"KV_MACHINE", "KV_IMAGE_PATH", "KV_COMMAND_LINE",
                                          "KV_CWD",     "KV_ELEVATED",   "KV_SERVICE"};

uint32_t SpawnError(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case EACCES:
      return kAccessDenied;
    default:
      return kBadExeFormat;
  }
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

bool HasVariable(const std::vector<std::string>& environment, const std::string& name) {
  return std::any_of(environment.begin(), environment.end(),
                     [&](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; });
}

// A starter without a login session (a shell over ssh, a container, a
// service's daemon started from one) has no XDG_RUNTIME_DIR, and Qt then
// complains on every start. Such programs share the machine's own private
// folder instead. A starter's own folder is kept: a Wayland display is
// found through it.
void AddRuntimeFolder(const std::string& machineRoot, std::vector<std::string>& environment) {
  if (HasVariable(environment, "XDG_RUNTIME_DIR")) return;
  const std::string folder = machineRoot + "/" + kRuntimeFolder;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  chmod(folder.c_str(), 0700);  // Qt refuses a folder that others may enter
  environment.push_back("XDG_RUNTIME_DIR=" + folder);
}

std::vector<std::string> ChildEnvironment(const SpawnRequest& request) {
  std::vector<std::string> environment = request.environment;
  const ProcessIdentity& identity = request.identity;
  AddRuntimeFolder(identity.machineRoot, environment);
  environment.push_back("KV_MACHINE=" + identity.machineRoot);
  environment.push_back("KV_IMAGE_PATH=" + identity.imagePath);
  environment.push_back("KV_COMMAND_LINE=" + identity.commandLine);
  environment.push_back("KV_CWD=" + identity.currentFolder);
  if (identity.elevated) environment.push_back("KV_ELEVATED=1");
  if (!identity.serviceName.empty()) environment.push_back("KV_SERVICE=" + identity.serviceName);
  return environment;
}

}  // namespace

bool IsIdentityVariable(const std::string& entry) {
  for (const char* name : kIdentityVariables) {
    if (entry.rfind(std::string(name) + "=", 0) == 0) return true;
  }
  return false;
}

uint32_t SpawnProgram(const SpawnRequest& request, pid_t* pid) {
  std::vector<std::string> argv{request.hostImage};
  argv.insert(argv.end(), request.arguments.begin(), request.arguments.end());
  std::vector<std::string> environment = ChildEnvironment(request);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd) {
    if (request.stdio) {
      posix_spawn_file_actions_adddup2(&actions, request.stdio[fd], fd);
    } else {
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    }
  }
  posix_spawn_file_actions_addchdir_np(&actions, request.hostFolder.c_str());
  const int error = posix_spawn(pid, request.hostImage.c_str(), &actions, nullptr, Pointers(argv).data(),
                                Pointers(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? 0 : SpawnError(error);
}

}  // namespace kvdaemon
