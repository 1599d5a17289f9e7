// The machine's power inside the daemon: restarts, shutdowns and the boot
// after a crash run one at a time on a thread of their own, and each begins
// by ending the interactive session as Windows ends it.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "machine/daemon/state.h"

namespace kvdaemon {

using Lock = std::unique_lock<std::mutex>;

// "kvmachined: <phase>: <line>" in the debug log; `phase` is "restart",
// "shutdown" or "boot".
void PowerTrace(const char* phase, const std::string& line);

// Kills those of `processes` that still run.
void Kill(const std::vector<std::shared_ptr<Object>>& processes);
// Waits (real time, at most `limit`) until all have been reaped; false when
// some have not or the daemon stops.
bool WaitExited(State& state, Lock& lock, const std::vector<std::shared_ptr<Object>>& processes,
                std::chrono::milliseconds limit);
// The processes of the services that run.
std::vector<std::shared_ptr<Object>> ServiceProcesses(State& state);

// Ends the interactive session (end_session.cpp): WM_QUERYENDSESSION to
// every top-level window of the session, then WM_ENDSESSION, then what is
// still running of the session is killed. Expects `lock` held.
void EndSession(State& state, Lock& lock, const char* phase, bool forced);

// The starting machine (boot.cpp): every automatic service, each given
// its time to report running; then the user's logon, every command line of
// HKLM's Run key (32-bit view), not elevated, waiting until their programs
// have begun (connected to the machine, or ended). Expect `lock` held.
void StartAutomaticServices(State& state, Lock& lock, const char* phase);
void RunLogonEntries(State& state, Lock& lock, const char* phase);

// The machine starts afresh after a crash: the automatic services, then the
// logon. Runs on the power thread; the daemon calls it as it starts.
void BootAfterCrash(State& state);

// Ends the power sequence under way (`state.stopping` is set) and joins its
// thread. Called without the lock as the daemon ends.
void JoinPowerThread(State& state);

}  // namespace kvdaemon
