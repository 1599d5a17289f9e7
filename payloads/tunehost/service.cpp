#include <string>
#include <vector>

#include "common/service_control.h"
#include "common/trace.h"
#include "payloads/tunehost/tunehost.h"
#include "platform/last_error.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace tunehost {
namespace {

constexpr const wchar_t* kWorkListKey = L"SOFTWARE\\KVN 72xx Software";

SERVICE_STATUS_HANDLE statusHandle = nullptr;

void Report(DWORD state) {
  SERVICE_STATUS status{
      SERVICE_WIN32_OWN_PROCESS, state, state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0, 0, 0, 0, 0};
  SetServiceStatus(statusHandle, &status);
}

// The stored command line, empty when the key or value is missing or not a string.
std::wstring StoredCommandLine(const wchar_t* valueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kWorkListKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) !=
      ERROR_SUCCESS) {
    return {};
  }
  DWORD type = 0;
  DWORD size = 0;
  std::wstring line;
  if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size) ==
        ERROR_SUCCESS) {
      line = data.data();  // stops at the stored terminator
    }
  }
  RegCloseKey(key);
  return line;
}

// Runs the command line stored under `valueName`. A service process has the
// environment of the user's desktop, so its children start in that session.
void RunStored(const wchar_t* valueName) {
  std::wstring line = StoredCommandLine(valueName);
  if (line.empty()) {
    Trace(L"***** Tunehost: no command line under %s *****\n", valueName);
    return;
  }
  Trace(L"Tunehost: run %s\n", valueName);
  TraceText(line.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION information{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &information)) {
    Trace(L"***** Tunehost: CreateProcess FAIL, error = %u *****\n", GetLastError());
    return;
  }
  CloseHandle(information.hThread);
  CloseHandle(information.hProcess);
}

DWORD Handler(DWORD control, DWORD, LPVOID, LPVOID) {
  Trace(L"Tunehost: control %u\n", control);
  switch (control) {
    case SERVICE_CONTROL_STOP:
      Report(SERVICE_STOPPED);
      return ERROR_SUCCESS;
    case kSetupNoticeCode:
      TraceInfo(L"Tunehost: notice from the setup program");
      return ERROR_SUCCESS;
    case kStartPanelCode:
      RunStored(L"AdminPrivilegeExecution_C1");
      return ERROR_SUCCESS;
    case kStartPanelAtLogonCode:
      RunStored(L"AdminPrivilegeExecutionOnBoot_C4");
      return ERROR_SUCCESS;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

void ServiceMain(DWORD, LPWSTR*) {
  TraceEntry(L"Tunehost::ServiceMain");
  statusHandle = RegisterServiceCtrlHandlerExW(kBackgroundServiceName, Handler, nullptr);
  if (!statusHandle) {
    Trace(L"***** Tunehost: RegisterServiceCtrlHandlerEx FAIL, error = %u *****\n", GetLastError());
    return;
  }
  AttachFilterDriver();  // before RUNNING, so the panel finds the filter once the service runs
  Report(SERVICE_RUNNING);
}

}  // namespace

int RunService() {
  // The table's name is not const in the API; the dispatcher only reads it.
  const SERVICE_TABLE_ENTRYW table[] = {{const_cast<LPWSTR>(kBackgroundServiceName), ServiceMain},
                                        {nullptr, nullptr}};
  if (!StartServiceCtrlDispatcherW(table)) {
    Trace(L"***** Tunehost: StartServiceCtrlDispatcher FAIL, error = %u *****\n", GetLastError());
    return 1;
  }
  return 0;
}

}  // namespace tunehost
