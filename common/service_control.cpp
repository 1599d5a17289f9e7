#include "common/service_control.h"

#include "platform/services.h"
#include "platform/sync.h"

namespace {

constexpr DWORD kStart = 0;
constexpr DWORD kStop = 1;
constexpr DWORD kFirstUserCode = 128;
constexpr int kPolls = 30;
constexpr DWORD kPollInterval = 300;  // ms of machine time

// Closes both handles on every way out.
struct Handles {
  SC_HANDLE manager = nullptr;
  SC_HANDLE service = nullptr;
  ~Handles() {
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
  }
};

// True once the service reports `wanted` within the polls.
bool AwaitState(SC_HANDLE service, DWORD wanted) {
  for (int poll = 0; poll < kPolls; ++poll) {
    SERVICE_STATUS status{};
    if (QueryServiceStatus(service, &status) && status.dwCurrentState == wanted) return true;
    Sleep(kPollInterval);
  }
  return false;
}

}  // namespace

int ControlTheService(const std::wstring& serviceName, DWORD controlCode, ServiceCaller caller) {
  const bool panel = caller == ServiceCaller::ControlApplication;
  Handles handles;
  handles.manager = OpenSCManagerW(nullptr, nullptr, panel ? SC_MANAGER_CONNECT : SC_MANAGER_ALL_ACCESS);
  if (!handles.manager) return 1;
  const DWORD access = panel && controlCode >= kFirstUserCode
                           ? SERVICE_QUERY_STATUS | SERVICE_USER_DEFINED_CONTROL
                           : SERVICE_ALL_ACCESS;
  handles.service = OpenServiceW(handles.manager, serviceName.c_str(), access);
  if (!handles.service) return 2;
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(handles.service, &status)) return 3;

  if (controlCode == kStop) {
    if (status.dwCurrentState == SERVICE_STOPPED) return 0;
    if (status.dwCurrentState != SERVICE_STOP_PENDING &&
        !ControlService(handles.service, SERVICE_CONTROL_STOP, &status))
      return 4;
    return AwaitState(handles.service, SERVICE_STOPPED) ? 0 : 5;
  }
  if (controlCode == kStart) {
    if (status.dwCurrentState == SERVICE_RUNNING) return 0;
    if (status.dwCurrentState != SERVICE_START_PENDING && !StartServiceW(handles.service, 0, nullptr))
      return 6;
    return AwaitState(handles.service, SERVICE_RUNNING) ? 0 : 7;
  }
  ControlService(handles.service, controlCode, &status);  // taken or not, the caller goes on
  return 0;
}
