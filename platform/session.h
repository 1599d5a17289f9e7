// The desktop session: registered window messages, top-level windows and
// message queues, kept by kvmachined for every process of the machine.
//
// A top-level window is made with platform::CreateTopLevelWindow (class name,
// title and window procedure; the component library builds on it) and
// belongs to the calling thread, whose queue receives its messages. Sent
// messages are answered while that thread is in GetMessageW or PeekMessageW,
// as on Windows; a thread that does not pump is hung and senders time out.
// A thread that waits elsewhere learns of its messages through
// platform::MessageQueueDescriptor.
// Window procedures run in their own process only. Message filters of
// GetMessageW/PeekMessageW are not supported (pass nullptr, 0, 0).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using DWORD_PTR = uintptr_t;
using PDWORD_PTR = DWORD_PTR*;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct POINT {
  LONG x;
  LONG y;
};

// Right and bottom are exclusive.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT*;
using LONG_PTR = intptr_t;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(0xFFFF);

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_CONTEXTMENU = 0x007B;
// Mouse messages, as windows and notification-area icons get them.
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;

// ShowWindow's commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
constexpr int SW_FORCEMINIMIZE = 11;

// GetWindow's command and the SetWindowLongPtrW index this session keeps.
constexpr UINT GW_OWNER = 4;
constexpr int GWLP_HWNDPARENT = -8;

// lParam of WM_QUERYENDSESSION and WM_ENDSESSION: 0 for a restart or
// shutdown, this flag added when it is forced (EWX_FORCE).
constexpr LPARAM ENDSESSION_CRITICAL = 0x40000000;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

// The same name (compared without regard to case) gives the same number,
// 0xC000–0xFFFF, in every process of the machine; 0 for an empty name.
UINT RegisterWindowMessageW(LPCWSTR name);

// Sends WM_DESTROY to the window's procedure, then removes it. Only the
// owning process may destroy a window.
BOOL DestroyWindow(HWND window);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
// Windows are made hidden. Gives TRUE when the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);  // minimised
BOOL IsWindow(HWND window);
// Any process may bring any window of the session forward (the desktop has
// no focus-stealing rules).
BOOL SetForegroundWindow(HWND window);
BOOL BringWindowToTop(HWND window);
HWND GetForegroundWindow();
// The window rectangle (frame included) in screen coordinates; a window is
// made at 0, 0 with no size. `repaint` is accepted and has no effect here.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect(HWND window, LPRECT rect);
// The owner of a top-level window, which Windows keeps above it: set with
// GWLP_HWNDPARENT (0: none), which gives the previous owner (0 with
// last-error 0 when there was none; 0 with ERROR_INVALID_PARAMETER when the
// owner would end up owning itself, or for any other index). GetWindow
// knows only GW_OWNER (nullptr with ERROR_INVALID_PARAMETER otherwise); a
// destroyed owner counts as none.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
HWND GetWindow(HWND window, UINT command);
// Either may be nullptr (any); nullptr when no top-level window matches.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
// The window's thread id, and its process id in `processId`; 0 for a window
// that does not exist.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// To one window or, with HWND_BROADCAST, to every top-level window in turn;
// each has `timeout` ms of machine time to answer. A window that does not is
// skipped (a broadcast goes on); sent to it alone, the call gives 0 with
// ERROR_TIMEOUT. `result` gets the (last) answer. A thread's own windows are
// called directly.
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            PDWORD_PTR result);

// Waits for a posted message, answering sent ones meanwhile; 0 for WM_QUIT,
// -1 on failure.
BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
// Like GetMessageW without waiting; FALSE when nothing was posted.
BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
LRESULT DispatchMessageW(const MSG* message);
void PostQuitMessage(int exitCode);
// WM_CLOSE destroys the window; WM_QUERYENDSESSION agrees (TRUE).
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace platform {

// A top-level window of the calling thread; nullptr (last-error set) when
// `className` is empty or the daemon cannot be reached.
HWND CreateTopLevelWindow(LPCWSTR className, LPCWSTR title, WNDPROC procedure);

// The calling thread's message queue as a descriptor to poll() for reading
// (or watch with a socket notifier) beside others: what Windows'
// MsgWaitForMultipleObjects waits on, for a loop that sleeps in something
// else than GetMessageW. It turns readable when a message is posted or sent
// to the thread, or it calls PostQuitMessage, and stays so while the queue
// holds messages; GetMessageW and PeekMessageW clear it before they look,
// so a loop that wakes pumps with PeekMessageW until FALSE and sleeps again
// (a wake-up may find nothing). The descriptor belongs to the thread, which
// must not close it, and ends with it. -1 (last-error set) when the daemon
// cannot be reached.
int MessageQueueDescriptor();

struct WindowInfo {
  HWND window;
  DWORD processId;
  DWORD threadId;
  std::wstring className;
  std::wstring title;
  bool visible;
  bool minimized;
  bool maximized;
  bool foreground;
  HWND owner;  // nullptr: none
  RECT rect;
  uint32_t zOrder;  // windows above it: 0 is the top
};

// Every top-level window of the session, oldest first.
std::vector<WindowInfo> TopLevelWindows();

}  // namespace platform
