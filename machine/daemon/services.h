// What the service manager offers the rest of the daemon (the restart).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "machine/daemon/state.h"

namespace kvdaemon {

// A program the daemon starts on its own, in C:\: a service's (elevated, as
// the system account runs it) or one of the user's logon (not elevated).
struct MachineProgram {
  std::wstring commandLine;  // the program's path first, quoted when it has spaces
  std::string serviceName;   // empty for a logon program
  bool elevated = false;
};

// Spawns the program and tracks it as running; 0 and *process set, or the
// Windows error code. Expects `state.mutex` held.
uint32_t StartMachineProgram(State& state, const MachineProgram& program, std::shared_ptr<Object>* process);

// Starts the service whose key is `name` as StartService does; 0 or the
// Windows error code. Expects `state.mutex` held.
uint32_t StartNamedService(State& state, const std::string& name);

// The runtime of the service, brought up to date. Expects `state.mutex` held.
ServiceRuntime& Runtime(State& state, const std::string& name);

// True for the service that runs as part of the machine, without a process.
bool IsBuiltInService(const std::string& name);

}  // namespace kvdaemon
