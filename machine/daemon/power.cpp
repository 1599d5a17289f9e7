// The restart of the machine, as ExitWindowsEx(EWX_REBOOT) and `kvmachine
// reboot` ask for it: the session ends, the services stop, the devices
// restart, the automatic services start (each given its time to report
// running), and the user's logon runs the Run entries. `kvmachine shutdown` does the first two only. Each
// step leaves one line in debug.log.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "base/text.h"
#include "machine/daemon/handlers.h"
#include "machine/daemon/services.h"
#include "platform/debug_output.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace kvdaemon {
namespace {

using Lock = std::unique_lock<std::mutex>;

// How long Windows lets services take to stop at shutdown (WaitToKillServiceTimeout), machine time.
constexpr double kServiceStopMs = 20000;
// Real time for killed processes to be reaped; they cannot refuse.
constexpr auto kReapWait = std::chrono::seconds(5);
constexpr wchar_t kServicesKey[] = L"SYSTEM\\CurrentControlSet\\Services";
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// `phase`: "restart" or "shutdown".
void Trace(const char* phase, const std::string& line) {
  OutputDebugStringW(base::Utf8ToWide(std::string("kvmachined: ") + phase + ": " + line).c_str());
}

bool AllExited(const std::vector<std::shared_ptr<Object>>& processes) {
  for (const auto& process : processes)
    if (!process->exited) return false;
  return true;
}

void Kill(const std::vector<std::shared_ptr<Object>>& processes) {
  for (const auto& process : processes)
    if (!process->exited) kill(process->pid, SIGKILL);
}

// Waits until all have been reaped, at most `limit` of real time.
bool WaitExited(State& state, Lock& lock, const std::vector<std::shared_ptr<Object>>& processes,
                std::chrono::milliseconds limit) {
  return state.changed.wait_for(lock, limit, [&] { return AllExited(processes); });
}

std::vector<std::shared_ptr<Object>> ServiceProcesses(State& state) {
  std::vector<std::shared_ptr<Object>> processes;
  for (const auto& [name, runtime] : state.services)
    if (runtime.process && !runtime.process->exited) processes.push_back(runtime.process);
  return processes;
}

// Every process the daemon started that is not a service's.
void EndSession(State& state, Lock& lock, const char* phase) {
  const auto services = ServiceProcesses(state);
  std::vector<std::shared_ptr<Object>> session;
  for (const auto& [pid, process] : state.running)
    if (std::find(services.begin(), services.end(), process) == services.end()) session.push_back(process);
  Kill(session);
  const bool ended = WaitExited(state, lock, session, kReapWait);
  Trace(phase, "ended " + std::to_string(session.size()) + " session processes" +
                   (ended ? "" : " (some not reaped)"));
}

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
  Trace(phase, "stopped " + std::to_string(processes.size()) + " services" +
                   (stopped ? "" : ", the late ones killed"));
}

// Every device node stops and starts again, loading the drivers its settings now name.
void RestartDevices(State& state) { RestartAllDevices(state); }

std::vector<std::wstring> SubkeyNames(HKEY key) {
  std::vector<std::wstring> names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    DWORD size = 256;
    if (RegEnumKeyExW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  return names;
}

// Windows lets an automatic service take this long to leave start-pending
// (ServicesPipeTimeout), machine time.
constexpr double kServiceStartMs = 30000;

// Whether the service `name` has left start-pending (or ended), waiting for
// it up to kServiceStartMs: the user's logon finds the services running.
bool AwaitStarted(State& state, Lock& lock, const std::string& name) {
  const auto limit = std::chrono::milliseconds(static_cast<int64_t>(kServiceStartMs * state.timeScale));
  return state.changed.wait_for(lock, limit, [&] {
    const ServiceRuntime& runtime = Runtime(state, name);
    return runtime.status[1] != SERVICE_START_PENDING || !runtime.process;
  });
}

void StartAutomaticServices(State& state, Lock& lock) {
  HKEY services = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kServicesKey, 0, KEY_READ, &services) != ERROR_SUCCESS) return;
  for (const std::wstring& name : SubkeyNames(services)) {
    DWORD start = 0;
    DWORD size = sizeof(start);
    DWORD type = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(services, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    const LSTATUS read =
        RegQueryValueExW(key, L"Start", nullptr, &type, reinterpret_cast<BYTE*>(&start), &size);
    RegCloseKey(key);
    const std::string utf8 = base::WideToUtf8(name);
    if (read != ERROR_SUCCESS || type != REG_DWORD || start != SERVICE_AUTO_START || IsBuiltInService(utf8))
      continue;
    const uint32_t error = StartNamedService(state, utf8);
    if (error) {
      Trace("restart", "started service " + utf8 + " failed (error " + std::to_string(error) + ")");
      continue;
    }
    Trace("restart",
          "started service " + utf8 + (AwaitStarted(state, lock, utf8) ? "" : " (still starting)"));
  }
  RegCloseKey(services);
}

// The user's logon: every command line of HKLM's Run key (32-bit view), not elevated.
void RunLogonEntries(State& state) {
  HKEY run = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_READ | KEY_WOW64_32KEY, &run) != ERROR_SUCCESS) {
    Trace("restart", "no Run entries");
    return;
  }
  for (DWORD index = 0;; ++index) {
    WCHAR name[16384];
    DWORD nameSize = 16384;
    DWORD type = 0;
    DWORD dataSize = 0;
    if (RegEnumValueW(run, index, name, &nameSize, nullptr, &type, nullptr, &dataSize) != ERROR_SUCCESS)
      break;
    std::wstring line(dataSize / sizeof(WCHAR) + 1, L'\0');
    dataSize = static_cast<DWORD>(line.size() * sizeof(WCHAR));
    nameSize = 16384;
    if (RegEnumValueW(run, index, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(line.data()),
                      &dataSize) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
      continue;
    line.resize(line.find(L'\0') == std::wstring::npos ? line.size() : line.find(L'\0'));
    std::shared_ptr<Object> process;
    const uint32_t error = StartMachineProgram(state, {line, "", false}, &process);
    Trace("restart", "Run entry " + base::WideToUtf8(name) + ": " + base::WideToUtf8(line) +
                         (error ? " failed (error " + std::to_string(error) + ")" : ""));
  }
  RegCloseKey(run);
}

}  // namespace

void HandleShutDown(Call& call) {
  if (call.Malformed()) return;
  Lock lock(call.state.mutex);
  Trace("shutdown", "begins");
  EndSession(call.state, lock, "shutdown");
  StopServices(call.state, lock, "shutdown");
  Trace("shutdown", "done");
}

void HandleRestart(Call& call) {
  if (call.Malformed()) return;
  Lock lock(call.state.mutex);
  Trace("restart", "begins");
  EndSession(call.state, lock, "restart");
  StopServices(call.state, lock, "restart");
  RestartDevices(call.state);
  StartAutomaticServices(call.state, lock);
  RunLogonEntries(call.state);
  Trace("restart", "done");
}

}  // namespace kvdaemon
