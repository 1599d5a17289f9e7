/*
 * Carries service control calls to the daemon and also runs the service's own side inside a
 * service process. Calls that manage services pack their arguments into a request, and two shared
 * helpers turn the reply into a handle or a status and set the last error. In a service process,
 * the dispatcher runs the service's main function on a second thread while its own thread fetches
 * controls and passes them to the registered handler. The two threads share that handler and its
 * context under a mutex, and the environment tells the process which service it is.
 */
#include "platform/services.h"

#include <cstdlib>
#include <mutex>
#include <thread>

#include "base/text.h"
#include "platform/daemon/client.h"
#include "platform/daemon/handles.h"
#include "platform/last_error.h"

using platform::daemon::Reader;
using platform::daemon::Request;
using platform::daemon::Writer;

namespace {

// Service handles use the same numbering as other daemon handles, so CloseServiceHandle can send
// the general CloseHandle request.
uint32_t Number(SC_HANDLE handle) { return platform::daemon::FromHandle(reinterpret_cast<HANDLE>(handle)); }

SC_HANDLE HandleReply(const platform::daemon::Reply& reply) {
  SetLastError(reply.status);
  if (reply.status != ERROR_SUCCESS) return nullptr;
  return reinterpret_cast<SC_HANDLE>(platform::daemon::ToHandle(Reader(reply.payload).U32()));
}

// Reads the seven fields in wire order. The caller's structure is filled whenever the reply has a
// payload, even beside an error status, and is left untouched when there is none. Requests that
// return no status pass null.
BOOL StatusReply(const platform::daemon::Reply& reply, LPSERVICE_STATUS status) {
  if (status && !reply.payload.empty()) {
    Reader reader(reply.payload);
    for (DWORD* field : {&status->dwServiceType, &status->dwCurrentState, &status->dwControlsAccepted,
                         &status->dwWin32ExitCode, &status->dwServiceSpecificExitCode, &status->dwCheckPoint,
                         &status->dwWaitHint})
      *field = reader.U32();
  }
  SetLastError(reply.status);
  return reply.status == ERROR_SUCCESS;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Null becomes an empty string, which lets CreateServiceW leave out the display name; required
// names are checked by the callers beforehand.
std::string Name(LPCWSTR name) { return name ? base::WideToUtf8(name) : std::string(); }

// The service this process runs as, from its dispatcher's point of view.
struct ServiceSide {
  // Guards handler and context together, so the dispatcher cannot pair a new handler with an old
  // context.
  std::mutex mutex;
  LPHANDLER_FUNCTION_EX handler = nullptr;
  LPVOID context = nullptr;
};

// The single instance's address also serves as the status handle that SetServiceStatus compares
// against.
ServiceSide& Side() {
  static ServiceSide side;
  return side;
}

const char* ServiceName() { return std::getenv("KV_SERVICE"); }

}  // namespace

SC_HANDLE OpenSCManagerW(LPCWSTR machineName, LPCWSTR databaseName, DWORD desiredAccess) {
  // An empty machine name is accepted like a null one, but any database name is refused, even an
  // empty one.
  if ((machineName && *machineName) || databaseName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Writer request;
  request.U32(desiredAccess);
  return HandleReply(platform::daemon::Call(Request::OpenScManager, request));
}

SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR serviceName, DWORD desiredAccess) {
  if (!serviceName) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return nullptr;
  }
  Writer request;
  request.U32(Number(manager)).String(Name(serviceName)).U32(desiredAccess);
  return HandleReply(platform::daemon::Call(Request::OpenService, request));
}

SC_HANDLE CreateServiceW(SC_HANDLE manager, LPCWSTR serviceName, LPCWSTR displayName, DWORD desiredAccess,
                         DWORD serviceType, DWORD startType, DWORD, LPCWSTR binaryPathName,
                         LPCWSTR loadOrderGroup, LPDWORD tagId, LPCWSTR dependencies,
                         LPCWSTR serviceStartName, LPCWSTR password) {
  // The request has no fields for load order, tag, dependencies, account or password, so asking
  // for them fails instead of being silently dropped. An empty dependency list asks for nothing
  // and passes.
  if (!serviceName || !binaryPathName || loadOrderGroup || tagId || (dependencies && *dependencies) ||
      serviceStartName || password) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Writer request;
  request.U32(Number(manager))
      .String(Name(serviceName))
      .String(Name(displayName))
      .U32(desiredAccess)
      .U32(serviceType)
      .U32(startType)
      .String(Name(binaryPathName));
  return HandleReply(platform::daemon::Call(Request::CreateService, request));
}

BOOL DeleteService(SC_HANDLE service) {
  Writer request;
  request.U32(Number(service));
  return StatusReply(platform::daemon::Call(Request::DeleteService, request), nullptr);
}

BOOL CloseServiceHandle(SC_HANDLE handle) {
  Writer request;
  request.U32(Number(handle));
  return StatusReply(platform::daemon::Call(Request::CloseHandle, request), nullptr);
}

BOOL QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status) {
  if (!status) return Fail(ERROR_INVALID_ADDRESS);
  Writer request;
  request.U32(Number(service));
  return StatusReply(platform::daemon::Call(Request::QueryService, request), status);
}

BOOL StartServiceW(SC_HANDLE service, DWORD argc, LPCWSTR*) {
  // StartService carries just the handle, so start arguments could not reach the service.
  if (argc != 0) return Fail(ERROR_INVALID_PARAMETER);
  Writer request;
  request.U32(Number(service));
  return StatusReply(platform::daemon::Call(Request::StartService, request), nullptr);
}

BOOL ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status) {
  if (!status) return Fail(ERROR_INVALID_ADDRESS);
  Writer request;
  request.U32(Number(service)).U32(control);
  return StatusReply(platform::daemon::Call(Request::ControlService, request), status);
}

// Blocks until the control loop has ended and the service's main function has returned. Only the
// first table entry is run, and its main function receives the name from the environment as its
// one argument.
BOOL StartServiceCtrlDispatcherW(const SERVICE_TABLE_ENTRYW* table) {
  const char* name = ServiceName();
  if (!name) return Fail(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);  // not started as a service
  if (!table || !table[0].lpServiceProc) return Fail(ERROR_INVALID_PARAMETER);
  std::wstring wideName = base::Utf8ToWide(name);
  LPWSTR argv[] = {wideName.data(), nullptr};
  // The lambda captures by reference, so table and argv must outlive the thread; the join below
  // ensures that.
  std::thread main([&] { table[0].lpServiceProc(1, argv); });
  Writer request;
  request.String(name);
  for (;;) {
    const auto reply = platform::daemon::Call(Request::NextControl, request);
    if (reply.status != ERROR_SUCCESS) break;  // the service has stopped
    const DWORD control = Reader(reply.payload).U32();
    LPHANDLER_FUNCTION_EX handler = nullptr;
    LPVOID context = nullptr;
    {
      // The pair is copied and the lock released before the call, so a handler that registers
      // another one does not deadlock. Until a handler is registered, controls are fetched without
      // running anything.
      std::lock_guard lock(Side().mutex);
      handler = Side().handler;
      context = Side().context;
    }
    // Runs on this thread, so the next control is not fetched until the handler returns.
    if (handler) handler(control, 0, nullptr, context);
  }
  // Needed on the way out, since destroying a thread that is still joinable terminates the
  // process.
  main.join();
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

SERVICE_STATUS_HANDLE RegisterServiceCtrlHandlerExW(LPCWSTR serviceName, LPHANDLER_FUNCTION_EX handler,
                                                    LPVOID context) {
  const char* name = ServiceName();
  // The service name must be given but is not compared with the process's own. A later
  // registration replaces the earlier handler and context.
  if (!name || !serviceName || !handler) {
    SetLastError(name ? ERROR_INVALID_PARAMETER : ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  std::lock_guard lock(Side().mutex);
  Side().handler = handler;
  Side().context = context;
  return reinterpret_cast<SERVICE_STATUS_HANDLE>(&Side());
}

BOOL SetServiceStatus(SERVICE_STATUS_HANDLE handle, LPSERVICE_STATUS status) {
  const char* name = ServiceName();
  if (!name || handle != reinterpret_cast<SERVICE_STATUS_HANDLE>(&Side())) return Fail(ERROR_INVALID_HANDLE);
  if (!status) return Fail(ERROR_INVALID_ADDRESS);
  Writer request;
  request.String(name);
  // Same field order as StatusReply reads, so both ends of the status layout must change together.
  for (const DWORD field :
       {status->dwServiceType, status->dwCurrentState, status->dwControlsAccepted, status->dwWin32ExitCode,
        status->dwServiceSpecificExitCode, status->dwCheckPoint, status->dwWaitHint})
    request.U32(field);
  return StatusReply(platform::daemon::Call(Request::SetServiceStatus, request), nullptr);
}
