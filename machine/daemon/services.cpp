// The service control manager: services are registry keys; starting one
// spawns its ImagePath, and the service's dispatcher thread takes the
// controls sent to it through NextControl.
#include "platform/services.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <vector>

#include "base/text.h"
#include "machine/daemon/handlers.h"
#include "machine/daemon/services.h"
#include "machine/daemon/spawn.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/registry.h"

extern char** environ;

namespace kvdaemon {
namespace {

using platform::daemon::Reader;

constexpr char kBuiltIn[] = "audiosrv";  // runs as part of the machine, without a process
constexpr wchar_t kServicesKey[] = L"SYSTEM\\CurrentControlSet\\Services\\";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::wstring KeyPath(const std::string& name) { return kServicesKey + base::Utf8ToWide(name); }

bool KeyExists(const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath(name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// The key's ImagePath and KvFault; false when it has no image path.
bool ReadKey(const std::string& name, std::wstring* imagePath, uint32_t* fault) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath(name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  platform::RegistryValue value;
  const bool found = platform::RegGetStoredValue(key, L"ImagePath", &value) == ERROR_SUCCESS &&
                     (value.type == REG_SZ || value.type == REG_EXPAND_SZ);
  *imagePath = found ? value.String() : L"";
  platform::RegistryValue faultValue;
  *fault = platform::RegGetStoredValue(key, L"KvFault", &faultValue) == ERROR_SUCCESS
               ? faultValue.Dword().value_or(0)
               : 0;
  RegCloseKey(key);
  return found && !imagePath->empty();
}

LSTATUS SetString(HKEY key, const wchar_t* name, const std::wstring& text) {
  return RegSetValueExW(key, name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

LSTATUS SetDword(HKEY key, const wchar_t* name, DWORD number) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
}

// A service handle carrying `right`; sets the status otherwise.
std::shared_ptr<Object> ServiceWith(Call& call, uint32_t handle, uint32_t right) {
  auto service = Lookup(call, handle, ObjectKind::Service);
  if (service && (service->access & right) != right) {
    call.status = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  return service;
}

// The status as the manager reports it, with the test faults applied.
void WriteStatus(Call& call, const std::string& name) {
  if (Lower(name) == kBuiltIn) {
    for (const uint32_t field : {SERVICE_WIN32_OWN_PROCESS, SERVICE_RUNNING, 0u, 0u, 0u, 0u, 0u})
      call.reply.U32(field);
    return;
  }
  const ServiceRuntime& runtime = Runtime(call.state, name);
  uint32_t state = runtime.status[1];
  if (runtime.fault == 1 && state == SERVICE_RUNNING) state = SERVICE_START_PENDING;
  if (runtime.fault == 2 && runtime.stopRequested && state == SERVICE_STOPPED) state = SERVICE_STOP_PENDING;
  // Reported stopped while its process is still ending: not startable yet, so not stopped yet.
  if (state == SERVICE_STOPPED && runtime.process) state = SERVICE_STOP_PENDING;
  for (int field = 0; field < 7; ++field) call.reply.U32(field == 1 ? state : runtime.status[field]);
}

}  // namespace

bool IsBuiltInService(const std::string& name) { return Lower(name) == kBuiltIn; }

// A started service's runtime; one whose process ended without saying so has stopped.
ServiceRuntime& Runtime(State& state, const std::string& name) {
  ServiceRuntime& runtime = state.services[Lower(name)];
  if (runtime.process && runtime.process->exited) {
    runtime.process = nullptr;
    runtime.status[1] = SERVICE_STOPPED;
    runtime.status[2] = 0;
  }
  return runtime;
}

uint32_t StartMachineProgram(State& state, const MachineProgram& program, std::shared_ptr<Object>* process) {
  const auto args = platform::SplitCommandLine(program.commandLine);
  const auto hostImage = args.empty() ? std::nullopt : platform::HostPath(args[0]);
  const auto hostFolder = platform::HostPath(L"C:\\");
  if (!hostImage || !hostFolder) return ERROR_PATH_NOT_FOUND;
  if (const DWORD error = platform::PrepareExecutableImage(*hostImage)) return error;
  SpawnRequest spawn;
  spawn.hostImage = hostImage->string();
  for (size_t i = 1; i < args.size(); ++i) spawn.arguments.push_back(base::WideToUtf8(args[i]));
  // The daemon's own environment, less the KV_ variables of whoever started it.
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (text.rfind("KV_", 0) != 0 || text.rfind("KV_MACHINED", 0) == 0) spawn.environment.push_back(text);
  }
  spawn.identity = {
      state.machineRoot, base::WideToUtf8(args[0]), base::WideToUtf8(program.commandLine), "C:\\",
      program.elevated,  program.serviceName};
  spawn.hostFolder = hostFolder->string();
  pid_t pid = 0;
  if (const uint32_t error = state.Spawn(spawn, &pid)) return error;
  *process = state.AdoptProcess(pid);
  return 0;
}

uint32_t StartNamedService(State& state, const std::string& name) {
  if (IsBuiltInService(name)) return ERROR_SERVICE_ALREADY_RUNNING;
  ServiceRuntime& runtime = Runtime(state, name);
  if (runtime.status[1] != SERVICE_STOPPED || runtime.process) return ERROR_SERVICE_ALREADY_RUNNING;
  std::wstring imagePath;
  uint32_t fault = 0;
  if (!ReadKey(name, &imagePath, &fault))
    return KeyExists(name) ? ERROR_PATH_NOT_FOUND : ERROR_SERVICE_DOES_NOT_EXIST;
  std::shared_ptr<Object> process;
  if (const uint32_t error = StartMachineProgram(state, {imagePath, name, true}, &process)) return error;
  runtime = ServiceRuntime{};
  runtime.status[1] = SERVICE_START_PENDING;
  runtime.fault = fault;
  runtime.process = process;
  return 0;
}

void HandleOpenScManager(Call& call) {
  const uint32_t access = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  auto manager = std::make_shared<Object>(ObjectKind::ServiceManager);
  manager->access = access;
  call.reply.U32(call.state.AddHandle(call.client, manager));
}

void HandleOpenService(Call& call) {
  const uint32_t managerHandle = call.request.U32();
  const std::string name = call.request.String();
  const uint32_t access = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (!Lookup(call, managerHandle, ObjectKind::ServiceManager)) return;
  if (Lower(name) != kBuiltIn && (name.empty() || !KeyExists(name))) {
    call.status = ERROR_SERVICE_DOES_NOT_EXIST;
    return;
  }
  auto service = std::make_shared<Object>(ObjectKind::Service);
  service->name = name;
  service->access = access;
  call.reply.U32(call.state.AddHandle(call.client, service));
}

void HandleCreateService(Call& call) {
  Reader& in = call.request;
  const uint32_t managerHandle = in.U32();
  const std::string name = in.String();
  const std::string displayName = in.String();
  const uint32_t access = in.U32();
  const uint32_t type = in.U32();
  const uint32_t startType = in.U32();
  const std::string imagePath = in.String();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const auto manager = Lookup(call, managerHandle, ObjectKind::ServiceManager);
  if (!manager) return;
  if ((manager->access & SC_MANAGER_CREATE_SERVICE) == 0) {
    call.status = ERROR_ACCESS_DENIED;
    return;
  }
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || imagePath.empty()) {
    call.status = name.empty() || imagePath.empty() ? ERROR_INVALID_PARAMETER : ERROR_INVALID_NAME;
    return;
  }
  if (Lower(name) == kBuiltIn || KeyExists(name)) {
    call.status = ERROR_SERVICE_EXISTS;
    return;
  }
  HKEY key = nullptr;
  LSTATUS result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyPath(name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                   nullptr, &key, nullptr);
  if (result == ERROR_SUCCESS) {
    for (const LSTATUS step :
         {SetString(key, L"ImagePath", base::Utf8ToWide(imagePath)),
          SetString(key, L"DisplayName", base::Utf8ToWide(displayName.empty() ? name : displayName)),
          SetDword(key, L"Type", type), SetDword(key, L"Start", startType),
          SetDword(key, L"ErrorControl", SERVICE_ERROR_NORMAL)})
      if (result == ERROR_SUCCESS) result = step;
    RegCloseKey(key);
  }
  if (result != ERROR_SUCCESS) {
    call.status = static_cast<uint32_t>(result);
    return;
  }
  auto service = std::make_shared<Object>(ObjectKind::Service);
  service->name = name;
  service->access = access;
  call.reply.U32(call.state.AddHandle(call.client, service));
}

void HandleDeleteService(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const auto service = ServiceWith(call, handle, SERVICE_DELETE);
  if (!service) return;
  if (Lower(service->name) == kBuiltIn) {
    call.status = ERROR_ACCESS_DENIED;
    return;
  }
  const LSTATUS result = RegDeleteTreeW(HKEY_LOCAL_MACHINE, KeyPath(service->name).c_str());
  if (result == ERROR_SUCCESS) RegDeleteKeyW(HKEY_LOCAL_MACHINE, KeyPath(service->name).c_str());
  if (result != ERROR_SUCCESS) call.status = ERROR_SERVICE_DOES_NOT_EXIST;
}

void HandleQueryService(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (const auto service = ServiceWith(call, handle, SERVICE_QUERY_STATUS)) WriteStatus(call, service->name);
}

void HandleStartService(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (const auto service = ServiceWith(call, handle, SERVICE_START))
    call.status = StartNamedService(call.state, service->name);
}

void HandleControlService(Call& call) {
  const uint32_t handle = call.request.U32();
  const uint32_t control = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const bool user = control >= 128 && control <= 255;
  if (!user && control != SERVICE_CONTROL_STOP) {
    call.status = ERROR_INVALID_SERVICE_CONTROL;
    return;
  }
  const auto service = ServiceWith(call, handle, user ? SERVICE_USER_DEFINED_CONTROL : SERVICE_STOP);
  if (!service) return;
  if (Lower(service->name) == kBuiltIn) {
    if (!user) call.status = ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
    WriteStatus(call, service->name);
    return;
  }
  ServiceRuntime& runtime = Runtime(call.state, service->name);
  const uint32_t state = runtime.status[1];
  if (state == SERVICE_STOPPED) {
    call.status = ERROR_SERVICE_NOT_ACTIVE;
  } else if (state != SERVICE_RUNNING || (!user && (runtime.status[2] & SERVICE_ACCEPT_STOP) == 0)) {
    call.status = ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
  } else {
    runtime.controls.push_back(control);
    if (!user) runtime.stopRequested = true;
    call.state.changed.notify_all();
  }
  WriteStatus(call, service->name);
}

void HandleNextControl(Call& call) {
  const std::string name = call.request.String();
  if (call.Malformed()) return;
  std::unique_lock lock(call.state.mutex);
  for (;;) {
    ServiceRuntime& runtime = call.state.services[Lower(name)];
    if (!runtime.process || runtime.process->pid != static_cast<pid_t>(call.client)) {
      call.status = ERROR_INVALID_HANDLE;  // only the service's own process takes its controls
      return;
    }
    if (!runtime.controls.empty()) {
      call.reply.U32(runtime.controls.front());
      runtime.controls.pop_front();
      return;
    }
    if (runtime.status[1] == SERVICE_STOPPED || call.state.stopping || HungUp(call.socket)) {
      call.status = ERROR_SERVICE_NOT_ACTIVE;
      return;
    }
    call.state.WaitForChange(lock);
  }
}

void HandleSetServiceStatus(Call& call) {
  const std::string name = call.request.String();
  uint32_t status[7];
  for (uint32_t& field : status) field = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const auto entry = call.state.services.find(Lower(name));
  if (entry == call.state.services.end() || !entry->second.process ||
      entry->second.process->pid != static_cast<pid_t>(call.client)) {
    call.status = ERROR_INVALID_HANDLE;  // not the running process of that service
    return;
  }
  std::copy(std::begin(status), std::end(status), entry->second.status);
  call.state.changed.notify_all();
}

}  // namespace kvdaemon
