// The end of the interactive session, as Windows ends it for a restart or a
// shutdown. Every top-level window of the session (the services' windows are
// not in it) is asked WM_QUERYENDSESSION and has the hung-app time-out to
// answer; those that answered get WM_ENDSESSION (wParam TRUE) and their
// programs have WaitToKillAppTimeout to end; what is still running then —
// the programs that did not answer, those without windows, those that took
// too long — is killed. Processes the daemon did not start (a host tool, a
// test) get the messages but are not killed.
//
// A window that answers FALSE does not stop the restart: the machine has
// nobody at the screen where Windows would let the user cancel, so it goes on
// as a forced one does, and the refusal is noted in the debug log. Under
// EWX_FORCE both messages carry ENDSESSION_CRITICAL, as Windows marks a
// session end that nobody can refuse; otherwise lParam is 0, as for any
// restart or shutdown.
#include <algorithm>
#include <chrono>
#include <set>

#include "machine/daemon/handlers.h"
#include "machine/daemon/power.h"
#include "platform/session.h"

namespace kvdaemon {
namespace {

// Windows' defaults, machine time: HungAppTimeout and WaitToKillAppTimeout.
constexpr uint32_t kHungAppTimeoutMs = 5000;
constexpr uint32_t kWaitToKillAppTimeoutMs = 20000;
// Real time for killed processes to be reaped; they cannot refuse.
constexpr auto kReapWait = std::chrono::seconds(5);

std::string Describe(const Window& window) {
  return "window \"" + window.title + "\" (" + window.className + ", pid " + std::to_string(window.pid) + ")";
}

// The session's processes: those the daemon started, less the services'.
std::vector<std::shared_ptr<Object>> SessionProcesses(State& state) {
  const auto services = ServiceProcesses(state);
  std::vector<std::shared_ptr<Object>> session;
  for (const auto& [pid, process] : state.running)
    if (std::find(services.begin(), services.end(), process) == services.end()) session.push_back(process);
  return session;
}

// The session's top-level windows, oldest first.
std::vector<uint32_t> SessionWindows(State& state) {
  std::set<uint64_t> services;
  for (const auto& process : ServiceProcesses(state)) services.insert(static_cast<uint64_t>(process->pid));
  std::vector<uint32_t> windows;
  for (const auto& [handle, window] : state.windows)
    if (!services.count(window.pid)) windows.push_back(handle);
  return windows;
}

struct Sent {
  size_t count = 0;                                   // windows the message reached
  std::vector<std::pair<uint32_t, int64_t>> answers;  // by window
};

// Sends `message` to each of `windows` that is still there and whose program
// has not been found hung; a window that does not answer in time marks its
// program hung. A window that went meanwhile has ended with its program.
Sent SendToEach(State& state, Lock& lock, const char* phase, const std::vector<uint32_t>& windows,
                uint32_t message, int64_t wParam, int64_t lParam, uint32_t milliseconds,
                std::set<uint64_t>& hung) {
  Sent sent;
  for (const uint32_t handle : windows) {
    const auto window = state.windows.find(handle);
    if (window == state.windows.end() || hung.count(window->second.pid)) continue;
    const Window seen = window->second;
    ++sent.count;
    if (const auto answer = SendSystemMessage(state, lock, handle, message, wParam, lParam, milliseconds)) {
      sent.answers.emplace_back(handle, *answer);
    } else if (state.windows.count(handle)) {
      hung.insert(seen.pid);
      PowerTrace(phase, Describe(seen) + " did not answer " +
                            (message == WM_QUERYENDSESSION ? "WM_QUERYENDSESSION" : "WM_ENDSESSION"));
    }
  }
  return sent;
}

}  // namespace

void EndSession(State& state, Lock& lock, const char* phase, bool forced) {
  const int64_t lParam = forced ? ENDSESSION_CRITICAL : 0;
  const auto startedWith = SessionProcesses(state);
  const std::vector<uint32_t> windows = SessionWindows(state);
  std::set<uint64_t> windowed;
  for (const uint32_t handle : windows) windowed.insert(state.windows.at(handle).pid);

  std::set<uint64_t> hung;
  std::vector<uint32_t> agreed;
  const Sent queried =
      SendToEach(state, lock, phase, windows, WM_QUERYENDSESSION, 0, lParam, kHungAppTimeoutMs, hung);
  for (const auto& [handle, answer] : queried.answers) {
    if (answer == FALSE && state.windows.count(handle))
      PowerTrace(phase, Describe(state.windows.at(handle)) + " answered FALSE; the " + phase + " goes on");
    agreed.push_back(handle);
  }
  PowerTrace(phase, "asked " + std::to_string(queried.count) + " windows to end the session");
  const Sent told =
      SendToEach(state, lock, phase, agreed, WM_ENDSESSION, TRUE, lParam, kWaitToKillAppTimeoutMs, hung);
  PowerTrace(phase, "told " + std::to_string(told.count) + " windows the session ends");

  // The programs that answered end on their own, within WaitToKillAppTimeout.
  std::vector<std::shared_ptr<Object>> ending;
  for (const auto& process : SessionProcesses(state)) {
    const auto pid = static_cast<uint64_t>(process->pid);
    if (windowed.count(pid) && !hung.count(pid)) ending.push_back(process);
  }
  const auto limit =
      std::chrono::milliseconds(static_cast<int64_t>(kWaitToKillAppTimeoutMs * state.timeScale));
  WaitExited(state, lock, ending, limit);

  auto session = SessionProcesses(state);
  const size_t killed =
      std::count_if(session.begin(), session.end(), [](const auto& process) { return !process->exited; });
  Kill(session);
  const bool reaped = WaitExited(state, lock, session, kReapWait);
  for (const auto& process : startedWith)
    if (std::find(session.begin(), session.end(), process) == session.end()) session.push_back(process);
  PowerTrace(phase, "ended " + std::to_string(session.size()) + " session processes (" +
                        std::to_string(killed) + " killed" + (reaped ? ")" : ", some not reaped)"));
}

}  // namespace kvdaemon
