// The restart of the machine, as ExitWindowsEx(EWX_REBOOT) and `kvmachine
// reboot` ask for it: the session ends (end_session.cpp), the services stop,
// the devices restart, the automatic services start and the user's logon
// runs the Run entries (boot.cpp). `kvmachine shutdown` does the first two
// only; the boot after a crash the last two. One sequence runs at a time, on
// a thread of its own, so that a restart goes on after its caller has been
// answered. Each step leaves one line in debug.log.
#include "machine/daemon/power.h"

#include <signal.h>

#include <algorithm>
#include <functional>

#include "base/text.h"
#include "machine/daemon/handlers.h"
#include "machine/daemon/services.h"
#include "platform/debug_output.h"
#include "platform/services.h"

namespace kvdaemon {
namespace {

// How long Windows lets services take to stop at shutdown (WaitToKillServiceTimeout), machine time.
constexpr double kServiceStopMs = 20000;
// Real time for killed processes to be reaped; they cannot refuse.
constexpr auto kReapWait = std::chrono::seconds(5);

using Sequence = std::function<void(State&, Lock&)>;

// Sends stop to every running service, then kills those still there when the time is up.
void StopServices(State& state, Lock& lock, const char* phase) {
  const auto processes = ServiceProcesses(state);
  for (auto& [name, runtime] : state.services) {
    if (!runtime.process || runtime.process->exited) continue;
    runtime.controls.push_back(SERVICE_CONTROL_STOP);
    runtime.stopRequested = true;
  }
  state.changed.notify_all();
  const auto limit = std::chrono::milliseconds(static_cast<int64_t>(kServiceStopMs * state.timeScale));
  const bool stopped = WaitExited(state, lock, processes, limit);
  if (!stopped) {
    Kill(processes);
    WaitExited(state, lock, processes, kReapWait);
  }
  for (auto& [name, runtime] : state.services) Runtime(state, name);
  PowerTrace(phase, "stopped " + std::to_string(processes.size()) + " services" +
                        (stopped ? "" : ", the late ones killed"));
}

void Restart(State& state, Lock& lock, bool forced) {
  PowerTrace("restart", "begins");
  EndSession(state, lock, "restart", forced);
  StopServices(state, lock, "restart");
  // Every device node stops and starts again, loading the drivers its settings now name.
  RestartAllDevices(state);
  StartAutomaticServices(state, lock, "restart");
  RunLogonEntries(state, lock, "restart");
  PowerTrace("restart", "done");
}

void ShutDown(State& state, Lock& lock) {
  PowerTrace("shutdown", "begins");
  EndSession(state, lock, "shutdown", false);
  StopServices(state, lock, "shutdown");
  PowerTrace("shutdown", "done");
}

void Boot(State& state, Lock& lock) {
  PowerTrace("boot", "begins");
  StartAutomaticServices(state, lock, "boot");
  RunLogonEntries(state, lock, "boot");
  PowerTrace("boot", "done");
}

// Begins `sequence` on the power thread once the one under way has ended;
// its number, or 0 when the daemon stops first.
uint64_t Begin(State& state, Lock& lock, Sequence sequence) {
  state.changed.wait(lock, [&] { return !state.powerBusy || state.stopping; });
  if (state.stopping) return 0;
  // The last sequence let go of the lock for good: its thread only returns.
  if (state.powerThread.joinable()) state.powerThread.join();
  state.powerBusy = true;
  const uint64_t number = ++state.powerStarted;
  state.powerThread = std::thread([&state, sequence = std::move(sequence), number] {
    Lock lock(state.mutex);
    sequence(state, lock);
    state.powerBusy = false;
    state.powerFinished = number;
    state.changed.notify_all();
    state.WakeServerLoop();  // the daemon may be idle now
  });
  return number;
}

// Waits until sequence `number` has ended; false when the daemon stops first.
bool Await(State& state, Lock& lock, uint64_t number) {
  state.changed.wait(lock, [&] { return state.powerFinished >= number || state.stopping; });
  return state.powerFinished >= number;
}

// Runs the sequence and answers once it is done, or once it has begun.
void RunSequence(Call& call, Sequence sequence, bool answerAtOnce) {
  Lock lock(call.state.mutex);
  const uint64_t number = Begin(call.state, lock, std::move(sequence));
  if (number == 0 || (!answerAtOnce && !Await(call.state, lock, number))) call.status = ERROR_SHUTDOWN_IN_PROGRESS;
}

}  // namespace

void PowerTrace(const char* phase, const std::string& line) {
  OutputDebugStringW(base::Utf8ToWide(std::string("kvmachined: ") + phase + ": " + line).c_str());
}

void Kill(const std::vector<std::shared_ptr<Object>>& processes) {
  for (const auto& process : processes)
    if (!process->exited) kill(process->pid, SIGKILL);
}

bool WaitExited(State& state, Lock& lock, const std::vector<std::shared_ptr<Object>>& processes,
                std::chrono::milliseconds limit) {
  state.changed.wait_for(lock, limit, [&] {
    return state.stopping || std::all_of(processes.begin(), processes.end(),
                                         [](const auto& process) { return process->exited; });
  });
  return std::all_of(processes.begin(), processes.end(), [](const auto& process) { return process->exited; });
}

std::vector<std::shared_ptr<Object>> ServiceProcesses(State& state) {
  std::vector<std::shared_ptr<Object>> processes;
  for (const auto& [name, runtime] : state.services)
    if (runtime.process && !runtime.process->exited) processes.push_back(runtime.process);
  return processes;
}

void BootAfterCrash(State& state) {
  Lock lock(state.mutex);
  Begin(state, lock, Boot);
}

void JoinPowerThread(State& state) {
  std::thread thread;
  {
    Lock lock(state.mutex);
    thread = std::move(state.powerThread);
  }
  if (thread.joinable()) thread.join();
}

void HandleShutDown(Call& call) {
  if (call.Malformed()) return;
  RunSequence(call, ShutDown, false);
}

void HandleRestart(Call& call) {
  const uint32_t flags = call.request.U32();
  if (call.Malformed()) return;
  const bool forced = (flags & platform::daemon::kRestartForced) != 0;
  RunSequence(
      call, [forced](State& state, Lock& lock) { Restart(state, lock, forced); },
      (flags & platform::daemon::kRestartAnswerAtOnce) != 0);
}

}  // namespace kvdaemon
