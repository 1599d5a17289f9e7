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
#include "machine/daemon/process_records.h"
#include "machine/daemon/spawn.h"

namespace kvdaemon {
namespace {

using platform::daemon::Reader;

constexpr uint32_t kStillActive = 259;

}  // namespace

uint32_t State::Spawn(const SpawnRequest& request, pid_t* pid) {
  return spawner ? spawner->Spawn(request, pid) : SpawnProgram(request, pid, false);
}

std::shared_ptr<Object> State::AdoptProcess(pid_t pid) {
  auto process = std::make_shared<Object>(ObjectKind::Process);
  process->pid = pid;
  process->pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  running[pid] = process;
  RecordProcess(machineRoot + "/run", pid);
  WakeServerLoop();  // to watch its pidfd
  return process;
}

void HandleCreateProcess(Call& call) {
  Reader& in = call.request;
  const std::string hostImage = in.String();
  const std::string imagePath = in.String();
  const std::string commandLine = in.String();
  const std::string windowsFolder = in.String();
  const std::string hostFolder = in.String();
  const bool elevated = in.U32() != 0;
  SpawnRequest spawn;
  spawn.hostImage = hostImage;
  for (uint32_t count = in.U32(); in.Ok() && count > 0; --count) spawn.arguments.push_back(in.String());
  for (uint32_t count = in.U32(); in.Ok() && count > 0; --count) {
    std::string entry = in.String();
    if (!IsIdentityVariable(entry)) spawn.environment.push_back(std::move(entry));
  }
  if (call.Malformed()) return;
  if (call.fdCount != 3) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  {
    std::lock_guard lock(call.state.mutex);
    spawn.identity.machineRoot = call.state.machineRoot;
  }
  spawn.identity.imagePath = imagePath;
  spawn.identity.commandLine = commandLine;
  spawn.identity.currentFolder = windowsFolder;
  spawn.identity.elevated = elevated;
  spawn.hostFolder = hostFolder;
  spawn.stdio = call.fds;
  pid_t pid = 0;
  if (const uint32_t error = call.state.Spawn(spawn, &pid)) {
    call.status = error;
    return;
  }
  std::lock_guard lock(call.state.mutex);
  const auto process = call.state.AdoptProcess(pid);
  call.reply.U32(call.state.AddHandle(call.client, process)).U32(static_cast<uint32_t>(pid));
}

void HandleGetExitCode(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (const auto process = Lookup(call, handle, ObjectKind::Process))
    call.reply.U32(process->exited ? process->exitCode : kStillActive);
}

void HandleTerminate(Call& call) {
  const uint32_t handle = call.request.U32();
  const uint32_t exitCode = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const auto process = Lookup(call, handle, ObjectKind::Process);
  if (!process) return;
  if (process->exited) {
    call.status = ERROR_ACCESS_DENIED;  // as Windows answers for a process that has ended
    return;
  }
  process->terminateRequested = true;
  process->terminateCode = exitCode;
  kill(process->pid, SIGKILL);
}

}  // namespace kvdaemon
