// Starting a program of the machine as a host process: what CreateProcess
// and the service manager's start both come down to.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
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

// Spawns the program; 0 and *pid set, or the Windows error code.
uint32_t SpawnProgram(const SpawnRequest& request, pid_t* pid);

}  // namespace kvdaemon
