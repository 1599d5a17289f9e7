// The one definition of what a process may ask kvmachined. Both sides include
// this header: the client in platform/daemon, the daemon in machine/daemon,
// whose dispatch table is built from the same list, so a request without a
// handler does not link.
//
// On the socket (run/kvmachined.sock of the machine) every message is a frame:
// a 4-byte little-endian length, then the message. A request is a 2-byte
// request kind and its payload; a reply is a 4-byte Windows error code
// (0 = success) and its payload; a one-way request (kOneWayRequest) has none. The first request of a
// connection is Hello carrying kProtocolVersion; the daemon refuses any other version with a message saying
// how to fix it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/daemon/protocol_audio.h"
#include "platform/daemon/protocol_devices.h"

namespace platform::daemon {

// Raised whenever a request's payload or meaning changes.
constexpr uint32_t kProtocolVersion = 15;

// Set in a request's kind: the client reads no reply, so the daemon sends
// none. Only CloseHandle may carry it (a handle the client knows is open).
constexpr uint16_t kOneWayRequest = 0x8000;

// Handle numbers from here up are chosen by the client (HidOpenKnown); the
// daemon's own numbers, the lowest free of a process, stay far below.
constexpr uint32_t kClientHidHandles = 0x10000000;

// Frames above this size are corrupt; the daemon closes that client.
constexpr uint32_t kMaxFrameSize = 1u << 20;

// X(name): every request kind, in wire order. Payloads (requests → replies):
//   Hello           u32 version, u32 pid → i64 boot id of this daemon (a
//                   process talks to the daemon of one boot only), or
//                   string refusal text (on error)
//   CreateProcess   string host path, string image path, string command line,
//                   string Windows cwd, string host cwd, u32 elevated,
//                   u32 argument count + strings, u32 environment count +
//                   strings; stdin/stdout/stderr passed as descriptors
//                   → u32 handle, u32 pid
//   GetExitCode     u32 handle → u32 exit code (259 while running)
//   Terminate       u32 handle, u32 exit code
//   CloseHandle     u32 handle
//   Wait            u32 handle, u32 milliseconds of machine time → u32 result
//   CreateMutex     string name, u32 initial owner → u32 handle, u32 existed
//   OpenMutex       string name → u32 handle
//   ReleaseMutex    u32 handle
//   CreateEvent     string name, u32 manual reset, u32 initial state
//                   → u32 handle, u32 existed
//   SetEvent        u32 handle
//   ResetEvent      u32 handle
//   OpenScManager   u32 access → u32 handle
//   OpenService     u32 manager, string name, u32 access → u32 handle
//   CreateService   u32 manager, string name, string display name, u32 access,
//                   u32 type, u32 start type, string image path → u32 handle
//   DeleteService   u32 handle
//   QueryService    u32 handle → status (7 × u32, as SERVICE_STATUS)
//   StartService    u32 handle
//   ControlService  u32 handle, u32 control → status
//   NextControl     string service name → u32 control; blocks until one is
//                   sent, ERROR_SERVICE_NOT_ACTIVE once the service stopped
//   SetServiceStatus string service name, status
//   Restart         u32 flags (kRestart*) → (nothing), once the machine has
//                   restarted and the Run entries' programs have started, or
//                   with kRestartAnswerAtOnce once the restart has begun; a
//                   caller the daemon started ends with the session
//   ShutDown        (nothing) → (nothing), once every program and service
//                   has ended; a caller the daemon started ends with them
//   RegisterWindowMessage string name → u32 message number
//   CreateWindow    u32 thread, string class, string title → u32 window
//   DestroyWindow   u32 window
//   FindWindow      u32 flags (1: class given, 2: title given), string class,
//                   string title → u32 window
//   WindowThread    u32 window → u32 pid, u32 thread
//   ListWindows     (nothing) → u32 count + (u32 window, u32 pid, u32 thread,
//                   string class, string title, u32 state flags, u32 owner
//                   (0: none), 4 × i32 window rectangle (left, top, right,
//                   bottom), u32 place in the z-order (0: the top)) each
//   PostMessage     u32 window, u32 message, i64 wParam, i64 lParam
//   SendMessage     u32 sender thread, u32 window (0xFFFF: every top-level
//                   window but the sender thread's), u32 message, i64 wParam,
//                   i64 lParam, u32 milliseconds of machine time per window
//                   → u32 windows that answered, i64 last result
//   GetMessage      u32 thread, u32 milliseconds, u32 remove, i64 send id
//                   answered, i64 its result (first answers the sent message
//                   the thread just ran; id 0: none) → u32 got, then
//                   u32 window, u32 message, i64 wParam, i64 lParam, i64 send
//                   id (0 for a posted message; otherwise answer it with the
//                   next GetMessage)
//   SetWindowText   u32 window, string title
//   ShowWindow      u32 window, u32 show command → u32 1 when it was visible
//   WindowState     u32 window → u32 flags (kWindowVisible, …)
//   SetForegroundWindow u32 window
//   BringWindowToTop u32 window
//   GetForegroundWindow (nothing) → u32 window (0: none)
//   NotifyIcon      u32 NIM_* message, u32 window, u32 id, u32 NIF_* flags,
//                   u32 callback message, i64 icon, string tip, u32 state,
//                   u32 state mask, u32 version → (nothing)
//   ListNotifyIcons (nothing) → u32 count + (u32 window, u32 pid, u32 id,
//                   u32 callback message, u32 hidden, string tip,
//                   u32 version) each, in the order they were added
//   ClickNotifyIcon u32 window, u32 id, u32 kind (0 click, 1 double click,
//                   2 right click) → (nothing); the callback messages are
//                   posted to the window
//   SetWindowOwner  u32 window, u32 owner (0: none) → u32 previous owner;
//                   ERROR_INVALID_PARAMETER when the owner would own itself
//   MoveWindow      u32 window, 4 × i32 (left, top, width, height)
//   WindowPlace     u32 window → u32 owner, 4 × i32 window rectangle
//   (an i32 travels as the u32 of the same bits)
//   WatchQueue      u32 thread; one descriptor: a stream socket whose peer
//                   the thread waits on. The daemon writes a byte to it
//                   whenever the thread's queue is left holding messages
//                   (one arrived, or a look took one of several), and drops
//                   it once the peer is closed, as when the thread or its
//                   process ends. A later WatchQueue of the thread replaces it
#define KV_DAEMON_REQUESTS(X)  \
  X(Hello)                     \
  X(CreateProcess)             \
  X(GetExitCode)               \
  X(Terminate)                 \
  X(CloseHandle)               \
  X(Wait)                      \
  X(CreateMutex)               \
  X(OpenMutex)                 \
  X(ReleaseMutex)              \
  X(CreateEvent)               \
  X(SetEvent)                  \
  X(ResetEvent)                \
  X(OpenScManager)             \
  X(OpenService)               \
  X(CreateService)             \
  X(DeleteService)             \
  X(QueryService)              \
  X(StartService)              \
  X(ControlService)            \
  X(NextControl)               \
  X(SetServiceStatus)          \
  X(Restart)                   \
  X(ShutDown)                  \
  X(RegisterWindowMessage)     \
  X(CreateWindow)              \
  X(DestroyWindow)             \
  X(FindWindow)                \
  X(WindowThread)              \
  X(ListWindows)               \
  X(PostMessage)               \
  X(SendMessage)               \
  X(GetMessage)                \
  X(SetWindowText)             \
  X(ShowWindow)                \
  X(WindowState)               \
  X(SetForegroundWindow)       \
  X(BringWindowToTop)          \
  X(GetForegroundWindow)       \
  X(NotifyIcon)                \
  X(ListNotifyIcons)           \
  X(ClickNotifyIcon)           \
  X(SetWindowOwner)            \
  X(MoveWindow)                \
  X(WindowPlace)               \
  X(WatchQueue)                \
  KV_DAEMON_DEVICE_REQUESTS(X) \
  KV_DAEMON_AUDIO_REQUESTS(X)

// A top-level window's state as WindowState and ListWindows report it.
constexpr uint32_t kWindowVisible = 1;
constexpr uint32_t kWindowMinimized = 2;
constexpr uint32_t kWindowMaximized = 4;
constexpr uint32_t kWindowForeground = 8;
constexpr uint32_t kWindowTopmost = 16;  // above every other window of the session

// Restart's flags: forced as EWX_FORCE forces it (the session's windows
// are told ENDSESSION_CRITICAL), and answered once begun, as ExitWindowsEx
// returns.
constexpr uint32_t kRestartForced = 1;
constexpr uint32_t kRestartAnswerAtOnce = 2;

enum class Request : uint16_t {
#define KV_DAEMON_ENUM(name) name,
  KV_DAEMON_REQUESTS(KV_DAEMON_ENUM)
#undef KV_DAEMON_ENUM
      Count
};

// Requests whose reply waits for other processes or the machine's clock;
// every other one is answered at once.
constexpr bool MayWait(Request kind) {
  return kind == Request::Wait || kind == Request::NextControl || kind == Request::Restart ||
         kind == Request::ShutDown || kind == Request::SendMessage || kind == Request::GetMessage;
}

// "CreateProcess" etc., for traces; "?" for an unknown kind.
const char* RequestName(uint16_t kind);

// Builds a message payload.
class Writer {
 public:
  Writer& U16(uint16_t value);
  Writer& U32(uint32_t value);
  Writer& I64(int64_t value);
  Writer& String(std::string_view utf8);  // u32 length + bytes
  Writer& Bytes(std::string_view bytes);  // u32 length + bytes
  const std::string& Data() const { return data_; }

 private:
  std::string data_;
};

// Reads a payload. Every read is bounds-checked: past the end it yields zero
// or empty and marks the reader failed, so a handler reads all fields and
// checks Ok() once.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  uint16_t U16();
  uint32_t U32();
  int64_t I64();
  std::string String();
  std::string Bytes() { return String(); }
  bool Ok() const { return ok_; }
  bool AtEnd() const { return ok_ && position_ == data_.size(); }

 private:
  bool Take(size_t count, const char** out);
  std::string_view data_;
  size_t position_ = 0;
  bool ok_ = true;
};

// Sends one frame; `fds` (up to 3, may be null) travel with it as
// SCM_RIGHTS. False when the peer is gone.
bool SendFrame(int socket, const std::string& message, const int* fds = nullptr, int fdCount = 0);

// Receives one frame. Descriptors that came with it are stored in `fds`
// (at most 3, the rest closed) and counted in `fdCount`; the caller owns
// them. False on end of stream, error, or a length above kMaxFrameSize.
bool ReceiveFrame(int socket, std::string* message, int* fds = nullptr, int* fdCount = nullptr);

// How long a reader looks for a frame that should come at once (a quick
// request's reply, the next request of a client making a run of calls)
// before it sleeps on it.
constexpr std::chrono::microseconds kQuickFrameSpin{30};

// Looks for data on `socket` for up to `spin` without going to sleep, so
// that a frame arriving within microseconds is read without the two thread
// switches a sleeping read costs. It yields between looks: a thread with
// work on this CPU, often the very peer, runs first.
void SpinUntilReadable(int socket, std::chrono::microseconds spin);

}  // namespace platform::daemon
