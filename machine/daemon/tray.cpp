// The session's notification area: the icons programs put there with
// Shell_NotifyIconW, and the user's clicks on them, which reach the icon's
// window as posted callback messages, the way Explorer sends them.
//
// An icon lives as long as its window. Windows go in windows.cpp and with
// their process in state.cpp; the area notices here, before each request
// reads it, as Explorer notices an icon whose window has gone.
#include <algorithm>

#include "machine/daemon/handlers.h"
#include "platform/shell.h"

namespace kvdaemon {
namespace {

// Where the icons sit: in the taskbar along the bottom of the screen, right
// to left from the clock, in the order they were added.
constexpr int kTaskbarHeight = 40;
constexpr int kClockWidth = 100;
constexpr int kIconPitch = 24;

void ForgetIconsOfGoneWindows(State& state) {
  std::erase_if(state.notifyIcons, [&](const NotifyIcon& icon) { return !state.windows.count(icon.window); });
}

std::vector<NotifyIcon>::iterator FindIcon(State& state, uint32_t window, uint32_t id) {
  return std::find_if(state.notifyIcons.begin(), state.notifyIcons.end(),
                      [&](const NotifyIcon& icon) { return icon.window == window && icon.id == id; });
}

// What NIM_ADD and NIM_MODIFY carry.
struct IconChange {
  uint32_t flags = 0;
  uint32_t callbackMessage = 0;
  int64_t icon = 0;
  std::string tip;
  uint32_t state = 0;
  uint32_t stateMask = 0;
};

void Apply(NotifyIcon& icon, const IconChange& change) {
  if (change.flags & NIF_MESSAGE) icon.callbackMessage = change.callbackMessage;
  if (change.flags & NIF_ICON) icon.icon = change.icon;
  if (change.flags & NIF_TIP) icon.tip = change.tip;
  if ((change.flags & NIF_STATE) && (change.stateMask & NIS_HIDDEN))
    icon.hidden = (change.state & NIS_HIDDEN) != 0;
}

// The icon's centre on the screen.
std::pair<int, int> Anchor(const State& state, const NotifyIcon& icon) {
  int place = 0;
  for (const NotifyIcon& other : state.notifyIcons) {
    if (&other == &icon) break;
    if (!other.hidden) ++place;
  }
  return {state.screenWidth - kClockWidth - place * kIconPitch - kIconPitch / 2,
          state.screenHeight - kTaskbarHeight / 2};
}

// The mouse events of a click, in the order the window gets them.
std::vector<uint32_t> Events(uint32_t kind, uint32_t version) {
  const bool selects = version >= NOTIFYICON_VERSION;
  std::vector<uint32_t> events = {WM_MOUSEMOVE};
  const auto leftClick = [&](uint32_t down) {
    events.insert(events.end(), {down, WM_LBUTTONUP});
    if (selects) events.push_back(NIN_SELECT);
  };
  if (kind == 2) {
    events.insert(events.end(), {WM_RBUTTONDOWN, WM_RBUTTONUP});
    if (selects) events.push_back(WM_CONTEXTMENU);
    return events;
  }
  leftClick(WM_LBUTTONDOWN);
  if (kind == 1) leftClick(WM_LBUTTONDBLCLK);
  return events;
}

}  // namespace

void HandleNotifyIcon(Call& call) {
  const uint32_t message = call.request.U32();
  const uint32_t window = call.request.U32();
  const uint32_t id = call.request.U32();
  IconChange change;
  change.flags = call.request.U32();
  change.callbackMessage = call.request.U32();
  change.icon = call.request.I64();
  change.tip = call.request.String();
  change.state = call.request.U32();
  change.stateMask = call.request.U32();
  const uint32_t version = call.request.U32();
  if (call.Malformed()) return;
  State& state = call.state;
  std::lock_guard lock(state.mutex);
  ForgetIconsOfGoneWindows(state);
  const auto icon = FindIcon(state, window, id);
  if (message == NIM_ADD) {
    if (!state.windows.count(window)) {
      call.status = ERROR_INVALID_WINDOW_HANDLE;
    } else if (icon != state.notifyIcons.end()) {
      call.status = ERROR_ALREADY_EXISTS;
    } else {
      NotifyIcon added;
      added.window = window;
      added.id = id;
      Apply(added, change);
      state.notifyIcons.push_back(std::move(added));
    }
    return;
  }
  if (message > NIM_SETVERSION) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  if (icon == state.notifyIcons.end()) {
    call.status = ERROR_NOT_FOUND;
    return;
  }
  switch (message) {
    case NIM_MODIFY:
      Apply(*icon, change);
      break;
    case NIM_DELETE:
      state.notifyIcons.erase(icon);
      break;
    case NIM_SETFOCUS:  // no keyboard reaches the area
      break;
    case NIM_SETVERSION:
      if (version == 0 || version == NOTIFYICON_VERSION || version == NOTIFYICON_VERSION_4) {
        icon->version = version;
      } else {
        call.status = ERROR_INVALID_PARAMETER;
      }
      break;
  }
}

void HandleListNotifyIcons(Call& call) {
  if (call.Malformed()) return;
  State& state = call.state;
  std::lock_guard lock(state.mutex);
  ForgetIconsOfGoneWindows(state);
  call.reply.U32(static_cast<uint32_t>(state.notifyIcons.size()));
  for (const NotifyIcon& icon : state.notifyIcons) {
    call.reply.U32(icon.window).U32(static_cast<uint32_t>(state.windows.at(icon.window).pid)).U32(icon.id);
    call.reply.U32(icon.callbackMessage).U32(icon.hidden ? 1 : 0).String(icon.tip).U32(icon.version);
  }
}

void HandleClickNotifyIcon(Call& call) {
  const uint32_t window = call.request.U32();
  const uint32_t id = call.request.U32();
  const uint32_t kind = call.request.U32();
  if (call.Malformed()) return;
  if (kind > 2) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  State& state = call.state;
  std::lock_guard lock(state.mutex);
  ForgetIconsOfGoneWindows(state);
  const auto icon = FindIcon(state, window, id);
  if (icon == state.notifyIcons.end() || icon->hidden) {
    call.status = ERROR_NOT_FOUND;  // nothing on screen to click
    return;
  }
  if (icon->callbackMessage == 0) return;
  const auto [x, y] = Anchor(state, *icon);
  const uint32_t thread = state.windows.at(window).thread;
  for (const uint32_t event : Events(kind, icon->version)) {
    QueuedMessage message;
    message.window = window;
    message.message = icon->callbackMessage;
    if (icon->version >= NOTIFYICON_VERSION_4) {
      message.wParam = static_cast<uint16_t>(x) | (static_cast<int64_t>(static_cast<uint16_t>(y)) << 16);
      message.lParam = event | (static_cast<int64_t>(id & 0xFFFF) << 16);
    } else {
      message.wParam = id;
      message.lParam = event;
    }
    Deliver(state, thread, message);
  }
}

}  // namespace kvdaemon
