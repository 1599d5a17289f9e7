// What a top-level window shows of itself: title, hidden/shown,
// minimised/maximised, its rectangle, its owner, its place in the z-order
// and which window is in the foreground. A program may change these for any
// window of the session, as the panel does when it restores the instance
// that already runs.
#include <algorithm>
#include <limits>
#include <vector>

#include "machine/daemon/handlers.h"
#include "platform/session.h"

namespace kvdaemon {
namespace {

using namespace platform::daemon;


Window* FindWindowOrFail(Call& call, uint32_t handle) {
  const auto window = call.state.windows.find(handle);
  if (window == call.state.windows.end()) {
    call.status = ERROR_INVALID_WINDOW_HANDLE;
    return nullptr;
  }
  return &window->second;
}

// Raises the window, then the windows it owns in their order, so that an
// owned window stays above its owner as on Windows.
void Raise(State& state, uint32_t handle) {
  state.windows.at(handle).zOrder = state.nextZOrder++;
  std::vector<std::pair<uint64_t, uint32_t>> owned;
  for (const auto& [other, window] : state.windows) {
    if (window.owner == handle) owned.emplace_back(window.zOrder, other);
  }
  std::sort(owned.begin(), owned.end());
  for (const auto& [zOrder, other] : owned) Raise(state, other);
}

void Activate(State& state, uint32_t handle) {
  Raise(state, handle);
  state.foregroundWindow = handle;
}

// Applies `command`; false for a command Windows does not know.
bool Show(State& state, uint32_t handle, Window& window, uint32_t command) {
  switch (command) {
    case SW_HIDE:
      window.visible = false;
      if (state.foregroundWindow == handle) state.foregroundWindow = 0;
      return true;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      // A minimised window goes back to what it was before, maximised included.
      if (window.minimized || command != SW_RESTORE) window.maximized = false;
      window.minimized = false;
      window.visible = true;
      Activate(state, handle);
      return true;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      window.minimized = true;
      window.visible = true;
      if (state.foregroundWindow == handle) state.foregroundWindow = 0;
      return true;
    case SW_SHOWMAXIMIZED:
      window.minimized = false;
      window.maximized = true;
      window.visible = true;
      Activate(state, handle);
      return true;
    case SW_SHOW:
      window.visible = true;
      Activate(state, handle);
      return true;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      window.visible = true;
      return true;
    default:
      return false;
  }
}

}  // namespace

uint32_t State::WindowFlags(uint32_t handle) const {
  const auto window = windows.find(handle);
  if (window == windows.end()) return 0;
  uint32_t flags = 0;
  if (window->second.visible) flags |= kWindowVisible;
  if (window->second.minimized) flags |= kWindowMinimized;
  if (window->second.maximized) flags |= kWindowMaximized;
  if (foregroundWindow == handle) flags |= kWindowForeground;
  const bool topmost = std::all_of(windows.begin(), windows.end(), [&](const auto& other) {
    return other.second.zOrder <= window->second.zOrder;
  });
  if (topmost) flags |= kWindowTopmost;
  return flags;
}

uint32_t State::OwnerOf(uint32_t handle) const {
  const auto window = windows.find(handle);
  return window != windows.end() && windows.count(window->second.owner) ? window->second.owner : 0;
}

void HandleSetWindowText(Call& call) {
  const uint32_t handle = call.request.U32();
  std::string title = call.request.String();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (Window* window = FindWindowOrFail(call, handle)) window->title = std::move(title);
}

void HandleShowWindow(Call& call) {
  const uint32_t handle = call.request.U32();
  const uint32_t command = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  Window* window = FindWindowOrFail(call, handle);
  if (!window) return;
  const bool wasVisible = window->visible;
  if (!Show(call.state, handle, *window, command)) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  call.reply.U32(wasVisible ? 1 : 0);
}

void HandleWindowState(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (FindWindowOrFail(call, handle)) call.reply.U32(call.state.WindowFlags(handle));
}

void HandleSetForegroundWindow(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (FindWindowOrFail(call, handle)) Activate(call.state, handle);
}

void HandleBringWindowToTop(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  if (FindWindowOrFail(call, handle)) Raise(call.state, handle);
}

void HandleGetForegroundWindow(Call& call) {
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const uint32_t foreground = call.state.foregroundWindow;
  call.reply.U32(call.state.windows.count(foreground) ? foreground : 0);
}

void HandleSetWindowOwner(Call& call) {
  const uint32_t handle = call.request.U32();
  const uint32_t owner = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  State& state = call.state;
  Window* window = FindWindowOrFail(call, handle);
  if (!window || (owner != 0 && !FindWindowOrFail(call, owner))) return;
  // No window may end up owning itself, however long the chain.
  for (uint32_t above = owner; above != 0; above = state.OwnerOf(above)) {
    if (above == handle) {
      call.status = ERROR_INVALID_PARAMETER;
      return;
    }
  }
  call.reply.U32(state.OwnerOf(handle));
  window->owner = owner;
  if (owner != 0 && window->zOrder < state.windows.at(owner).zOrder) Raise(state, handle);
}

namespace {

// The right or bottom edge of a move: a negative size is none, and an edge
// beyond the coordinates stops at their end rather than wrapping around.
int32_t FarEdge(int32_t start, int32_t size) {
  const int64_t edge = int64_t{start} + std::max(size, 0);
  return static_cast<int32_t>(std::min<int64_t>(edge, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void HandleMoveWindow(Call& call) {
  const uint32_t handle = call.request.U32();
  const auto left = static_cast<int32_t>(call.request.U32());
  const auto top = static_cast<int32_t>(call.request.U32());
  const auto width = static_cast<int32_t>(call.request.U32());
  const auto height = static_cast<int32_t>(call.request.U32());
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  Window* window = FindWindowOrFail(call, handle);
  if (!window) return;
  window->left = left;
  window->top = top;
  window->right = FarEdge(left, width);
  window->bottom = FarEdge(top, height);
}

void HandleWindowPlace(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const Window* window = FindWindowOrFail(call, handle);
  if (!window) return;
  call.reply.U32(call.state.OwnerOf(handle));
  for (const int32_t edge : {window->left, window->top, window->right, window->bottom})
    call.reply.U32(static_cast<uint32_t>(edge));
}

}  // namespace kvdaemon
