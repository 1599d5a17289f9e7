// The client side of platform/session.h: window procedures, the quit flag
// and each thread's queue descriptor live here, everything the other
// processes see lives in kvmachined.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>

#include "base/text.h"
#include "platform/daemon/client.h"
#include "platform/daemon/handles.h"
#include "platform/devices.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/session.h"

using platform::daemon::Ask;
using platform::daemon::Reader;
using platform::daemon::Request;
using platform::daemon::FromWindow;
using platform::daemon::ToWindow;
using platform::daemon::Writer;

namespace {

constexpr DWORD kInfinite = 0xFFFFFFFF;

// The windows this process made: their procedures and threads.
struct LocalWindow {
  WNDPROC procedure;
  DWORD thread;
};
std::mutex localMutex;
std::map<HWND, LocalWindow> localWindows;

// PostQuitMessage is a flag of the thread, seen once its queue is empty.
thread_local bool quitPosted = false;
thread_local int quitCode = 0;

DWORD ThreadId() { return static_cast<DWORD>(gettid()); }

// The procedure of one of this thread's windows, else nullptr.
WNDPROC OwnProcedure(HWND window) {
  std::lock_guard lock(localMutex);
  const auto entry = localWindows.find(window);
  return entry != localWindows.end() && entry->second.thread == ThreadId() ? entry->second.procedure
                                                                           : nullptr;
}

LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC procedure = nullptr;
  {
    std::lock_guard lock(localMutex);
    if (const auto entry = localWindows.find(window); entry != localWindows.end())
      procedure = entry->second.procedure;
  }
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

// The thread's queue descriptor (platform::MessageQueueDescriptor): the
// thread waits on `wait`; the daemon holds its peer `signal` and writes to
// it while the queue holds messages. This side keeps `signal` too, so that
// PostQuitMessage can make `wait` readable.
struct QueueWatch {
  int wait = -1;
  int signal = -1;
  uint64_t machine = 0;  // the machine (generation) whose daemon holds `signal`
  ~QueueWatch() {
    if (wait >= 0) close(wait);
    if (signal >= 0) close(signal);
  }
};
thread_local QueueWatch queueWatch;

// Raised when the process changes machines: that machine's daemon knows no watch yet.
std::atomic<uint64_t> machineGeneration{1};
void NoteMachineChange() { ++machineGeneration; }

void SignalOwnQueue() {
  const char byte = 1;
  if (queueWatch.signal >= 0) send(queueWatch.signal, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Gives the daemon a fresh peer for the thread's descriptor, which keeps its
// number (a socket notifier may be watching it).
bool RegisterQueueWatch() {
  static const bool hooked = (platform::OnMachineChange(&NoteMachineChange), true);
  (void)hooked;
  const uint64_t machine = machineGeneration;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  Writer request;
  request.U32(ThreadId());
  if (Ask(Request::WatchQueue, request, &pair[1], 1).status != ERROR_SUCCESS) {
    close(pair[0]);
    close(pair[1]);
    return false;
  }
  if (queueWatch.wait < 0) {
    queueWatch.wait = pair[0];
  } else {
    const bool kept = dup3(pair[0], queueWatch.wait, O_CLOEXEC) >= 0;
    close(pair[0]);
    if (!kept) {
      close(pair[1]);  // the daemon drops its copy on the hang-up
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
  }
  if (queueWatch.signal >= 0) close(queueWatch.signal);
  queueWatch.signal = pair[1];
  queueWatch.machine = machine;
  if (quitPosted) SignalOwnQueue();
  return true;
}

// Empties the thread's descriptor before a look at the queue: whatever
// arrives after the look makes it readable again.
void ClearQueueSignal() {
  if (queueWatch.wait < 0) return;
  if (queueWatch.machine != machineGeneration) {
    RegisterQueueWatch();
    return;
  }
  char bytes[64];
  while (recv(queueWatch.wait, bytes, sizeof(bytes), MSG_DONTWAIT) > 0) {
  }
}

// Takes the next posted message of this thread, answering sent ones first.
// The answer to a sent message rides on the next request for a message.
// 1: got one, 0: WM_QUIT, -1: failure, 2: nothing within `milliseconds`.
int TakeMessage(MSG* message, DWORD milliseconds, bool remove) {
  int64_t sendIdToAnswer = 0;
  LRESULT answer = 0;
  for (;;) {
    Writer request;
    request.U32(ThreadId()).U32(quitPosted ? 0 : milliseconds).U32(remove ? 1 : 0);
    request.I64(sendIdToAnswer).I64(answer);
    const auto reply = Ask(Request::GetMessage, request);
    if (reply.status != ERROR_SUCCESS) return -1;
    Reader reader(reply.payload);
    if (reader.U32() == 0) {
      if (!quitPosted) return 2;
      *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0, 0, {0, 0}};
      if (remove) quitPosted = false;
      return 0;
    }
    const HWND window = ToWindow(reader.U32());
    const UINT number = reader.U32();
    const auto wParam = static_cast<WPARAM>(reader.I64());
    const auto lParam = static_cast<LPARAM>(reader.I64());
    sendIdToAnswer = reader.I64();
    if (sendIdToAnswer == 0) {
      *message = MSG{window, number, wParam, lParam, 0, {0, 0}};
      platform::TranslateDeviceChange(message);
      return number == WM_QUIT ? 0 : 1;  // a posted WM_QUIT ends a message loop too
    }
    answer = CallProcedure(window, number, wParam, lParam);
  }
}

int Receive(MSG* message, DWORD milliseconds, bool remove) {
  if (!message) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  ClearQueueSignal();
  const int got = TakeMessage(message, milliseconds, remove);
  if (quitPosted) SignalOwnQueue();  // a quit not yet taken is still to be seen
  return got;
}

// A request naming one window (and maybe one number) that is answered
// with nothing or a number.
bool AskAboutWindow(Request kind, HWND window, std::optional<uint32_t> argument = std::nullopt,
                    uint32_t* answer = nullptr) {
  Writer request;
  request.U32(FromWindow(window));
  if (argument) request.U32(*argument);
  const auto reply = Ask(kind, request);
  if (reply.status != ERROR_SUCCESS) return false;
  if (answer) *answer = Reader(reply.payload).U32();
  return true;
}

RECT ReadRect(Reader& reader) {
  RECT rect;
  rect.left = static_cast<LONG>(reader.U32());
  rect.top = static_cast<LONG>(reader.U32());
  rect.right = static_cast<LONG>(reader.U32());
  rect.bottom = static_cast<LONG>(reader.U32());
  return rect;
}

uint32_t WindowFlags(HWND window) {
  uint32_t flags = 0;
  return AskAboutWindow(Request::WindowState, window, std::nullopt, &flags) ? flags : 0;
}

}  // namespace

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Writer request;
  request.String(base::WideToUtf8(name));
  const auto reply = Ask(Request::RegisterWindowMessage, request);
  return reply.status == ERROR_SUCCESS ? Reader(reply.payload).U32() : 0;
}

BOOL DestroyWindow(HWND window) {
  if (const WNDPROC own = OwnProcedure(window)) own(window, WM_DESTROY, 0, 0);
  Writer request;
  request.U32(FromWindow(window));
  if (Ask(Request::DestroyWindow, request).status != ERROR_SUCCESS) return FALSE;
  std::lock_guard lock(localMutex);
  localWindows.erase(window);
  return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  Writer request;
  request.U32((className ? 1 : 0) | (windowName ? 2 : 0));
  request.String(className ? base::WideToUtf8(className) : "")
      .String(windowName ? base::WideToUtf8(windowName) : "");
  const auto reply = Ask(Request::FindWindow, request);
  return reply.status == ERROR_SUCCESS ? ToWindow(Reader(reply.payload).U32()) : nullptr;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  Writer request;
  request.U32(FromWindow(window));
  const auto reply = Ask(Request::WindowThread, request);
  if (reply.status != ERROR_SUCCESS) return 0;
  Reader reader(reply.payload);
  const DWORD pid = reader.U32();
  if (processId) *processId = pid;
  return reader.U32();
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Writer request;
  request.U32(FromWindow(window)).U32(message).I64(static_cast<int64_t>(wParam)).I64(lParam);
  return Ask(Request::PostMessage, request).status == ERROR_SUCCESS;
}

LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeout,
                            PDWORD_PTR result) {
  if (const WNDPROC own = OwnProcedure(window)) {
    const LRESULT answer = own(window, message, wParam, lParam);
    if (result) *result = static_cast<DWORD_PTR>(answer);
    return TRUE;
  }
  if (window == HWND_BROADCAST) {
    std::map<HWND, LocalWindow> own;
    {
      std::lock_guard lock(localMutex);
      own = localWindows;
    }
    for (const auto& [handle, local] : own) {
      if (local.thread == ThreadId()) local.procedure(handle, message, wParam, lParam);
    }
  }
  Writer request;
  request.U32(ThreadId()).U32(FromWindow(window)).U32(message).I64(static_cast<int64_t>(wParam)).I64(lParam);
  request.U32(timeout);
  const auto reply = Ask(Request::SendMessage, request);
  if (reply.status != ERROR_SUCCESS) return 0;
  Reader reader(reply.payload);
  const uint32_t answered = reader.U32();
  const int64_t answer = reader.I64();
  if (result) *result = static_cast<DWORD_PTR>(answer);
  if (window != HWND_BROADCAST && answered == 0) {
    SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  return TRUE;
}

BOOL GetMessageW(LPMSG message, HWND, UINT, UINT) {
  const int got = Receive(message, kInfinite, true);
  return got == 2 ? -1 : got;
}

BOOL PeekMessageW(LPMSG message, HWND, UINT, UINT, UINT removeFlags) {
  const int got = Receive(message, 0, (removeFlags & PM_REMOVE) != 0);
  return got == 0 || got == 1;  // WM_QUIT is a message here
}

LRESULT DispatchMessageW(const MSG* message) {
  if (!message || !message->hwnd) return 0;
  return CallProcedure(message->hwnd, message->message, message->wParam, message->lParam);
}

void PostQuitMessage(int exitCode) {
  quitPosted = true;
  quitCode = exitCode;
  SignalOwnQueue();
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) DestroyWindow(window);
  return message == WM_QUERYENDSESSION ? TRUE : 0;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  Writer request;
  request.U32(FromWindow(window)).String(text ? base::WideToUtf8(text) : "");
  return Ask(Request::SetWindowText, request).status == ERROR_SUCCESS;
}

BOOL ShowWindow(HWND window, int command) {
  uint32_t wasVisible = 0;
  return AskAboutWindow(Request::ShowWindow, window, static_cast<uint32_t>(command), &wasVisible) &&
         wasVisible != 0;
}

BOOL IsWindowVisible(HWND window) { return (WindowFlags(window) & platform::daemon::kWindowVisible) != 0; }
BOOL IsIconic(HWND window) { return (WindowFlags(window) & platform::daemon::kWindowMinimized) != 0; }
BOOL IsWindow(HWND window) { return AskAboutWindow(Request::WindowState, window); }
BOOL SetForegroundWindow(HWND window) { return AskAboutWindow(Request::SetForegroundWindow, window); }
BOOL BringWindowToTop(HWND window) { return AskAboutWindow(Request::BringWindowToTop, window); }

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  Writer request;
  request.U32(FromWindow(window)).U32(static_cast<uint32_t>(x)).U32(static_cast<uint32_t>(y));
  request.U32(static_cast<uint32_t>(width)).U32(static_cast<uint32_t>(height));
  return Ask(Request::MoveWindow, request).status == ERROR_SUCCESS;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Writer request;
  request.U32(FromWindow(window));
  const auto reply = Ask(Request::WindowPlace, request);
  if (reply.status != ERROR_SUCCESS) return FALSE;
  Reader reader(reply.payload);
  reader.U32();  // the owner
  *rect = ReadRect(reader);
  return TRUE;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  if (index != GWLP_HWNDPARENT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Writer request;
  request.U32(FromWindow(window)).U32(FromWindow(reinterpret_cast<HWND>(value)));
  const auto reply = Ask(Request::SetWindowOwner, request);
  return reply.status == ERROR_SUCCESS ? static_cast<LONG_PTR>(Reader(reply.payload).U32()) : 0;
}

HWND GetWindow(HWND window, UINT command) {
  if (command != GW_OWNER) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Writer request;
  request.U32(FromWindow(window));
  const auto reply = Ask(Request::WindowPlace, request);
  return reply.status == ERROR_SUCCESS ? ToWindow(Reader(reply.payload).U32()) : nullptr;
}

HWND GetForegroundWindow() {
  const auto reply = Ask(Request::GetForegroundWindow, Writer());
  return reply.status == ERROR_SUCCESS ? ToWindow(Reader(reply.payload).U32()) : nullptr;
}

namespace platform {

HWND CreateTopLevelWindow(LPCWSTR className, LPCWSTR title, WNDPROC procedure) {
  if (!className || !*className || !procedure) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Writer request;
  request.U32(ThreadId()).String(base::WideToUtf8(className)).String(title ? base::WideToUtf8(title) : "");
  const auto reply = Ask(Request::CreateWindow, request);
  if (reply.status != ERROR_SUCCESS) return nullptr;
  const HWND window = ToWindow(Reader(reply.payload).U32());
  std::lock_guard lock(localMutex);
  localWindows[window] = LocalWindow{procedure, ThreadId()};
  return window;
}

int MessageQueueDescriptor() {
  if ((queueWatch.wait < 0 || queueWatch.machine != machineGeneration) && !RegisterQueueWatch()) return -1;
  return queueWatch.wait;
}

std::vector<WindowInfo> TopLevelWindows() {
  std::vector<WindowInfo> windows;
  const auto reply = Ask(Request::ListWindows, Writer());
  if (reply.status != ERROR_SUCCESS) return windows;
  Reader reader(reply.payload);
  for (uint32_t count = reader.U32(); count > 0 && reader.Ok(); --count) {
    WindowInfo info;
    info.window = ToWindow(reader.U32());
    info.processId = reader.U32();
    info.threadId = reader.U32();
    info.className = base::Utf8ToWide(reader.String());
    info.title = base::Utf8ToWide(reader.String());
    const uint32_t flags = reader.U32();
    info.visible = flags & platform::daemon::kWindowVisible;
    info.minimized = flags & platform::daemon::kWindowMinimized;
    info.maximized = flags & platform::daemon::kWindowMaximized;
    info.foreground = flags & platform::daemon::kWindowForeground;
    info.owner = ToWindow(reader.U32());
    info.rect = ReadRect(reader);
    info.zOrder = reader.U32();
    windows.push_back(std::move(info));
  }
  return windows;
}

}  // namespace platform
