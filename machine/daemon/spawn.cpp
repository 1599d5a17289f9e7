#include "machine/daemon/spawn.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/win_errors.h"

namespace kvdaemon {
namespace {


// The XDG runtime folder, in the machine's folder, of programs whose starter has none.
constexpr char kRuntimeFolder[] = "run/xdg-runtime";

const char* const kIdentityVariables[] = {"KV_MACHINE", "KV_IMAGE_PATH", "KV_COMMAND_LINE",
                                          "KV_CWD",     "KV_ELEVATED",   "KV_SERVICE"};

uint32_t SpawnError(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_BAD_EXE_FORMAT;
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

// Points `fd` at `source`; a descriptor that already is `source` only loses its close-on-exec flag.
bool Redirect(int source, int fd) {
  if (source == fd) return fcntl(fd, F_SETFD, 0) == 0;
  return dup2(source, fd) == fd;
}

}  // namespace

bool IsIdentityVariable(const std::string& entry) {
  for (const char* name : kIdentityVariables) {
    if (entry.rfind(std::string(name) + "=", 0) == 0) return true;
  }
  return false;
}

uint32_t SpawnProgram(const SpawnRequest& request, pid_t* pid, bool tied) {
  std::vector<std::string> argvStrings{request.hostImage};
  argvStrings.insert(argvStrings.end(), request.arguments.begin(), request.arguments.end());
  std::vector<std::string> environment = ChildEnvironment(request);
  const std::vector<char*> argv = Pointers(argvStrings);
  const std::vector<char*> envp = Pointers(environment);
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return SpawnError(errno);
  int stdio[3] = {null, null, null};
  if (request.stdio) std::copy(request.stdio, request.stdio + 3, stdio);
  const pid_t parent = getpid();

  // vfork, as posix_spawn does: no copy of the daemon's memory and no fork
  // handlers (the registry's would close its database). The child shares
  // our memory until it execs, so it leaves its failure in `childError`;
  // signals stay blocked so that no handler runs on the shared stack.
  volatile int childError = 0;
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t child = vfork();
  if (child == 0) {
    // A parent that died before the signal was asked for sends none: look.
    if (tied && (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)) {
      childError = ESRCH;
      _exit(127);
    }
    for (int fd = 0; fd < 3; ++fd) {
      if (!Redirect(stdio[fd], fd)) {
        childError = errno;
        _exit(127);
      }
    }
    if (chdir(request.hostFolder.c_str()) != 0) {
      childError = errno;
      _exit(127);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    execve(request.hostImage.c_str(), argv.data(), envp.data());
    childError = errno;
    _exit(127);
  }
  const int forkError = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  close(null);
  if (child < 0) return SpawnError(forkError);
  if (childError != 0) {
    waitpid(child, nullptr, 0);
    return SpawnError(childError);
  }
  *pid = child;
  return 0;
}

Spawner::Spawner() : thread_([this] { Serve(); }) {}

Spawner::~Spawner() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

uint32_t Spawner::Spawn(const SpawnRequest& request, pid_t* pid) {
  Job job{&request};
  std::unique_lock lock(mutex_);
  jobs_.push_back(&job);
  changed_.notify_all();
  changed_.wait(lock, [&] { return job.done; });
  if (job.error == 0) *pid = job.pid;
  return job.error;
}

void Spawner::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // ending, and nobody waits
    Job* job = jobs_.front();
    jobs_.pop_front();
    lock.unlock();
    job->error = SpawnProgram(*job->request, &job->pid, true);
    lock.lock();
    job->done = true;
    changed_.notify_all();
  }
}

}  // namespace kvdaemon
