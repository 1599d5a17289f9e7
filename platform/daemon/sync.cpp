#include "platform/sync.h"

#include "base/clock.h"
#include "base/text.h"
#include "platform/daemon/client.h"
#include "platform/daemon/handles.h"
#include "platform/daemon/hid_handle_facts.h"
#include "platform/last_error.h"
#include "platform/machine.h"

using platform::daemon::Reader;
using platform::daemon::Request;
using platform::daemon::Writer;

namespace {

// A request that names one handle and answers with a status only.
BOOL HandleRequest(Request kind, HANDLE handle) {
  Writer request;
  request.U32(platform::daemon::DaemonHandle(handle));
  const auto reply = platform::daemon::Call(kind, request);
  SetLastError(reply.status);
  return reply.status == ERROR_SUCCESS;
}

// Create/open requests answer with a handle and whether the name existed.
HANDLE HandleReply(const platform::daemon::Reply& reply, bool withExisted) {
  if (reply.status != ERROR_SUCCESS) {
    SetLastError(reply.status);
    return nullptr;
  }
  Reader reader(reply.payload);
  const uint32_t handle = reader.U32();
  const bool existed = withExisted && reader.U32() != 0;
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return platform::daemon::ToHandle(handle);
}

std::string Name(LPCWSTR name) { return name ? base::WideToUtf8(name) : std::string(); }

}  // namespace

namespace platform {

double MachineTimeScale() {
  const Machine* machine = CurrentMachine();
  return machine ? machine->Spec().timeScale : 1.0;
}

}  // namespace platform

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  Writer request;
  request.U32(platform::daemon::DaemonHandle(handle)).U32(milliseconds);
  const auto reply = platform::daemon::Call(Request::Wait, request);
  if (reply.status != ERROR_SUCCESS) {
    SetLastError(reply.status);
    return WAIT_FAILED;
  }
  return Reader(reply.payload).U32();
}

BOOL CloseHandle(HANDLE handle) {
  // Pseudo handles (the current process -1, thread -2, process token -4, …)
  // are never opened, and closing one succeeds as on Windows.
  const auto value = reinterpret_cast<intptr_t>(handle);
  if (value < 0 && value >= -6) return TRUE;
  // An open HID handle cannot fail to close: the panel closes one per HID
  // interface for each register write, so those closes need no answer, and
  // one the daemon never held needs no word at all.
  if (const uint32_t number = platform::daemon::FromHandle(handle)) {
    uint32_t daemonNumber = number;
    switch (platform::daemon::ForgetHidHandle(number, &daemonNumber)) {
      case platform::daemon::HidClose::Unopened:
        return TRUE;
      case platform::daemon::HidClose::CannotFail: {
        Writer request;
        request.U32(daemonNumber);
        if (platform::daemon::CallOneWay(Request::CloseHandle, request)) return TRUE;
        break;
      }
      case platform::daemon::HidClose::NotHid:
        break;
    }
  }
  return HandleRequest(Request::CloseHandle, handle);
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  Writer request;
  request.String(Name(name)).U32(initialOwner ? 1 : 0);
  return HandleReply(platform::daemon::Call(Request::CreateMutex, request), true);
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Writer request;
  request.String(Name(name));
  return HandleReply(platform::daemon::Call(Request::OpenMutex, request), false);
}

BOOL ReleaseMutex(HANDLE mutex) { return HandleRequest(Request::ReleaseMutex, mutex); }

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  Writer request;
  request.String(Name(name)).U32(manualReset ? 1 : 0).U32(initialState ? 1 : 0);
  return HandleReply(platform::daemon::Call(Request::CreateEvent, request), true);
}

BOOL SetEvent(HANDLE event) { return HandleRequest(Request::SetEvent, event); }
BOOL ResetEvent(HANDLE event) { return HandleRequest(Request::ResetEvent, event); }

void Sleep(DWORD milliseconds) { base::ScaledClock(platform::MachineTimeScale()).Sleep(milliseconds); }
