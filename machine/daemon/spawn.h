// Starting a program of the machine as a host process: what CreateProcess
// and the service manager's start both come down to.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvdaemon {

// What the machine tells a started process about itself.
struct ProcessIdentity {
  std::string machineRoot;
  std::string imagePath;      // Windows path of the program
  std::string commandLine;    // its full Windows command line
  std::string currentFolder;  // Windows path
  bool elevated = false;
  std::string serviceName;  // set for a service's process
};

// True for "KV_MACHINE=…" and the other variables ProcessIdentity sets, which
// a caller's environment must not carry into the child.
bool IsIdentityVariable(const std::string& entry);

struct SpawnRequest {
  std::string hostImage;
  std::vector<std::string> arguments;    // after the program itself
  std::vector<std::string> environment;  // without the identity variables
  ProcessIdentity identity;
  std::string hostFolder;
  const int* stdio = nullptr;  // three descriptors; nullptr: /dev/null
};

// Spawns the program; 0 and *pid set, or the Windows error code. A `tied`
// child gets SIGKILL when the calling thread ends (PR_SET_PDEATHSIG).
uint32_t SpawnProgram(const SpawnRequest& request, pid_t* pid, bool tied);

// The machine's programs end with their kernel: the spawner starts every one
// of them tied to a thread of its own that lives as long as the daemon, since
// the kernel's death signal follows the thread that forked, and the client
// threads that ask for programs come and go. Spawn may be called with the
// state's mutex held: the spawner's thread takes no other lock.
class Spawner {
 public:
  Spawner();
  // Ends the thread, and with it every program it started that still runs.
  ~Spawner();
  Spawner(const Spawner&) = delete;
  Spawner& operator=(const Spawner&) = delete;

  uint32_t Spawn(const SpawnRequest& request, pid_t* pid);

 private:
  struct Job {
    const SpawnRequest* request;
    pid_t pid = 0;
    uint32_t error = 0;
    bool done = false;
  };
  void Serve();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job*> jobs_;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace kvdaemon
