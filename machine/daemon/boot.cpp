// What a starting machine runs: the automatic services, each given its time
// to report running, then the user's logon with the Run entries.
#include <algorithm>
#include <chrono>
#include <vector>

#include "base/text.h"
#include "machine/daemon/power.h"
#include "machine/daemon/services.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace kvdaemon {
namespace {

constexpr wchar_t kServicesKey[] = L"SYSTEM\\CurrentControlSet\\Services";
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// Windows lets an automatic service take this long to leave start-pending
// (ServicesPipeTimeout), machine time.
constexpr double kServiceStartMs = 30000;
// Real time a Run entry's program has to connect to the machine (or end)
// before the logon counts it started anyway: a program that never asks the
// machine for anything shows no other sign of having begun.
constexpr auto kRunEntryStartWait = std::chrono::seconds(5);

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

// Whether the service `name` has left start-pending (or ended), waiting for
// it up to kServiceStartMs: the user's logon finds the services running.
bool AwaitStarted(State& state, Lock& lock, const std::string& name) {
  const auto limit = std::chrono::milliseconds(static_cast<int64_t>(kServiceStartMs * state.timeScale));
  return state.changed.wait_for(lock, limit, [&] {
    const ServiceRuntime& runtime = Runtime(state, name);
    return state.stopping || runtime.status[1] != SERVICE_START_PENDING || !runtime.process;
  });
}

// A started program has begun once it has connected to the machine, or ended.
bool AllBegun(const State& state, const std::vector<std::shared_ptr<Object>>& processes) {
  return std::all_of(processes.begin(), processes.end(), [&](const std::shared_ptr<Object>& process) {
    return process->exited || state.connections.count(static_cast<uint64_t>(process->pid));
  });
}

}  // namespace

void StartAutomaticServices(State& state, Lock& lock, const char* phase) {
  HKEY services = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kServicesKey, 0, KEY_READ, &services) != ERROR_SUCCESS) return;
  for (const std::wstring& name : SubkeyNames(services)) {
    DWORD start = 0;
    DWORD size = sizeof(start);
    DWORD type = 0;
    HKEY key = nullptr;
    if (state.stopping || RegOpenKeyExW(services, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    const LSTATUS read =
        RegQueryValueExW(key, L"Start", nullptr, &type, reinterpret_cast<BYTE*>(&start), &size);
    RegCloseKey(key);
    const std::string utf8 = base::WideToUtf8(name);
    if (read != ERROR_SUCCESS || type != REG_DWORD || start != SERVICE_AUTO_START || IsBuiltInService(utf8))
      continue;
    const uint32_t error = StartNamedService(state, utf8);
    if (error) {
      PowerTrace(phase, "started service " + utf8 + " failed (error " + std::to_string(error) + ")");
      continue;
    }
    PowerTrace(phase,
               "started service " + utf8 + (AwaitStarted(state, lock, utf8) ? "" : " (still starting)"));
  }
  RegCloseKey(services);
}

void RunLogonEntries(State& state, Lock& lock, const char* phase) {
  HKEY run = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_READ | KEY_WOW64_32KEY, &run) != ERROR_SUCCESS) {
    PowerTrace(phase, "no Run entries");
    return;
  }
  std::vector<std::shared_ptr<Object>> started;
  for (DWORD index = 0; !state.stopping; ++index) {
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
    if (!error) started.push_back(process);
    PowerTrace(phase, "Run entry " + base::WideToUtf8(name) + ": " + base::WideToUtf8(line) +
                          (error ? " failed (error " + std::to_string(error) + ")" : ""));
  }
  RegCloseKey(run);
  // They start side by side, as Explorer starts them; the logon is over once all have begun.
  if (!state.changed.wait_for(lock, kRunEntryStartWait,
                              [&] { return state.stopping || AllBegun(state, started); }))
    PowerTrace(phase,
               "Run entries still starting after " + std::to_string(kRunEntryStartWait.count()) + " s");
}

}  // namespace kvdaemon
