#include <string>

#include "common/service_control.h"
#include "common/trace.h"
#include "payloads/tunehost/tunehost.h"
#include "platform/last_error.h"
#include "platform/process.h"
#include "platform/services.h"

namespace tunehost {

int RegisterService() {
  TraceEntry(L"Tunehost::RegisterService");
  wchar_t image[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, image, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    TraceFailure(L"Tunehost: own image path not found");
    return 1;
  }
  const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
  if (!manager) {
    Trace(L"***** Tunehost: OpenSCManager FAIL, error = %u *****\n", GetLastError());
    return 1;
  }
  // Quoted: the install folder has blanks in it.
  const std::wstring imagePath = L"\"" + std::wstring(image, length) + L"\"";
  const SC_HANDLE service = CreateServiceW(
      manager, kBackgroundServiceName, kBackgroundServiceName, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
      SERVICE_ERROR_NORMAL, imagePath.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
  const DWORD error = service ? ERROR_SUCCESS : GetLastError();
  if (service) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  if (error == ERROR_SERVICE_EXISTS) {
    TraceInfo(L"Tunehost: service already registered");
    return 0;
  }
  if (error != ERROR_SUCCESS) {
    Trace(L"***** Tunehost: CreateService FAIL, error = %u *****\n", error);
    return 1;
  }
  Trace(L"##### Tunehost: service registered, ImagePath = %s #####\n", imagePath.c_str());
  return 0;
}

}  // namespace tunehost
