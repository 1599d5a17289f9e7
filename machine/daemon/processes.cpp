// Processes: the daemon spawns them (it plays the kernel), the server loop
// reaps them through their pidfds, and handles read their exit codes.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "machine/daemon/handlers.h"

namespace kvdaemon {
namespace {

using platform::daemon::Reader;

constexpr uint32_t kFileNotFound = 2;       // ERROR_FILE_NOT_FOUND
constexpr uint32_t kAccessDenied = 5;       // ERROR_ACCESS_DENIED
constexpr uint32_t kInvalidHandle = 6;      // ERROR_INVALID_HANDLE
constexpr uint32_t kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
constexpr uint32_t kBadExeFormat = 193;     // ERROR_BAD_EXE_FORMAT
constexpr uint32_t kStillActive = 259;

// What the machine tells a process about itself.
const char* const kMachineVariables[] = {"KV_MACHINE", "KV_IMAGE_PATH", "KV_COMMAND_LINE", "KV_CWD",
                                         "KV_ELEVATED"};

bool IsMachineVariable(const std::string& entry) {
  for (const char* name : kMachineVariables) {
    const std::string prefix = std::string(name) + "=";
    if (entry.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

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

std::shared_ptr<Object> FindProcess(Call& call, uint32_t handle) {
  auto object = call.state.Find(call.client, handle);
  if (!object || object->kind != ObjectKind::Process) {
    call.status = kInvalidHandle;
    return nullptr;
  }
  return object;
}

}  // namespace

void HandleCreateProcess(Call& call) {
  Reader& in = call.request;
  const std::string hostImage = in.String();
  const std::string imagePath = in.String();
  const std::string commandLine = in.String();
  const std::string windowsFolder = in.String();
  const std::string hostFolder = in.String();
  const bool elevated = in.U32() != 0;
  std::vector<std::string> argv{hostImage};
  for (uint32_t count = in.U32(); in.Ok() && count > 0; --count) argv.push_back(in.String());
  std::vector<std::string> environment;
  for (uint32_t count = in.U32(); in.Ok() && count > 0; --count) {
    std::string entry = in.String();
    if (!IsMachineVariable(entry)) environment.push_back(std::move(entry));
  }
  if (call.Malformed()) return;
  if (call.fdCount != 3) {
    call.status = kInvalidParameter;
    return;
  }
  std::string machineRoot;
  {
    std::lock_guard lock(call.state.mutex);
    machineRoot = call.state.machineRoot;
  }
  environment.push_back("KV_MACHINE=" + machineRoot);
  environment.push_back("KV_IMAGE_PATH=" + imagePath);
  environment.push_back("KV_COMMAND_LINE=" + commandLine);
  environment.push_back("KV_CWD=" + windowsFolder);
  if (elevated) environment.push_back("KV_ELEVATED=1");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_adddup2(&actions, call.fds[fd], fd);
  posix_spawn_file_actions_addchdir_np(&actions, hostFolder.c_str());
  pid_t pid = 0;
  const int error = posix_spawn(&pid, hostImage.c_str(), &actions, nullptr, Pointers(argv).data(),
                                Pointers(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    call.status = SpawnError(error);
    return;
  }
  auto process = std::make_shared<Object>(ObjectKind::Process);
  process->pid = pid;
  process->pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  std::lock_guard lock(call.state.mutex);
  call.state.running[pid] = process;
  call.reply.U32(call.state.AddHandle(call.client, process)).U32(static_cast<uint32_t>(pid));
  const uint64_t one = 1;
  const ssize_t written =
      write(call.state.wakeFd, &one, sizeof(one));  // the loop also looks on its next tick
  (void)written;
}

void HandleGetExitCode(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (const auto process = FindProcess(call, handle))
    call.reply.U32(process->exited ? process->exitCode : kStillActive);
}

void HandleTerminate(Call& call) {
  const uint32_t handle = call.request.U32();
  const uint32_t exitCode = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const auto process = FindProcess(call, handle);
  if (!process) return;
  if (process->exited) {
    call.status = kAccessDenied;  // as Windows answers for a process that has ended
    return;
  }
  process->terminateRequested = true;
  process->terminateCode = exitCode;
  kill(process->pid, SIGKILL);
}

}  // namespace kvdaemon
