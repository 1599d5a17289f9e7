// The desktop session: registered window messages, top-level windows and the
// message queue of each thread that has one. Window procedures live in the
// processes; a sent message waits here until the window's thread takes it
// from its queue, runs the procedure and replies.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "base/text.h"
#include "machine/daemon/handlers.h"

namespace kvdaemon {
namespace {

constexpr uint32_t kFirstRegistered = 0xC000;  // registered messages take 0xC000–0xFFFF
constexpr uint32_t kBroadcast = 0xFFFF;        // HWND_BROADCAST
constexpr uint32_t kInfinite = 0xFFFFFFFF;

using Clock = std::chrono::steady_clock;

Clock::time_point Deadline(const State& state, uint32_t milliseconds) {
  if (milliseconds == kInfinite) return Clock::time_point::max();
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double, std::milli>(milliseconds * state.timeScale));
}

// Sleeps until the state changes or the deadline passes; false when the
// waiting client has gone or the daemon stops. The client may have hung up
// before the wait began, when the notice of it has gone by already.
bool WaitAWhile(Call& call, std::unique_lock<std::mutex>& lock, Clock::time_point deadline) {
  if (call.state.stopping || HungUp(call.socket)) return false;
  call.state.WaitForChange(lock, deadline);
  return !call.state.stopping && !HungUp(call.socket);
}

// Windows compares message names, class names and titles without regard to case.
std::string Folded(const std::string& text) {
  std::wstring wide = base::Utf8ToWide(text);
  for (wchar_t& c : wide) c = base::UpcaseChar(c);
  return base::WideToUtf8(wide);
}

}  // namespace

void Deliver(State& state, uint32_t thread, const QueuedMessage& message) {
  if (const auto parked = state.parkedReceivers.find(thread); parked != state.parkedReceivers.end()) {
    platform::daemon::Writer payload;
    payload.U32(1).U32(message.window).U32(message.message).I64(message.wParam).I64(message.lParam);
    payload.I64(static_cast<int64_t>(message.sendId));
    ParkedCall& receiver = *parked->second;
    state.parkedReceivers.erase(parked);
    if (SendReply(receiver.socket, 0, payload)) {
      receiver.served = true;
      state.changed.notify_all();
      return;
    }
  }
  state.queues[thread].push_back(message);
  state.SignalQueue(thread);
  state.changed.notify_all();
}

namespace {

// Whether `socket` is a stream socket, as a queue watcher must be.
bool IsStreamSocket(int socket) {
  int type = 0;
  socklen_t length = sizeof(type);
  return getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM;
}

// Delivers `message` to `window`'s thread and waits for the answer; nullopt
// when the thread did not reply in time or the window went away. With
// `handOff` the replying thread writes the caller's reply itself (the call
// is then marked replied).
std::optional<int64_t> SendTo(Call& call, std::unique_lock<std::mutex>& lock, uint32_t window,
                              QueuedMessage message, Clock::time_point deadline, bool handOff) {
  State& state = call.state;
  const uint32_t thread = state.windows.at(window).thread;
  message.window = window;
  message.sendId = state.nextSendId++;
  state.answers[message.sendId];
  ParkedCall sender{call.socket};
  if (handOff) state.parkedSenders[message.sendId] = &sender;
  Deliver(state, thread, message);
  bool waiting = true;
  while (!sender.served && !state.answers[message.sendId] && state.windows.count(window) &&
         Clock::now() < deadline && waiting) {
    waiting = WaitAWhile(call, lock, deadline);
  }
  state.parkedSenders.erase(message.sendId);
  call.replied = sender.served;
  auto answer = state.answers[message.sendId];
  state.answers.erase(message.sendId);
  // A message the hung thread never took is not delivered later.
  if (const auto queue = state.queues.find(thread); queue != state.queues.end()) {
    std::erase_if(queue->second,
                  [&](const QueuedMessage& queued) { return queued.sendId == message.sendId; });
    if (queue->second.empty()) state.queues.erase(queue);
  }
  return answer;
}

// Hands a sent message's answer to its sender; dropped when the sender gave
// up already. The sender's thread is woken after the lock is let go, so that
// it does not wake only to block on it.
void AnswerSender(State& state, uint64_t sendId, int64_t result) {
  {
    std::lock_guard lock(state.mutex);
    const auto answer = state.answers.find(sendId);
    if (answer == state.answers.end()) return;
    answer->second = result;
    if (const auto parked = state.parkedSenders.find(sendId); parked != state.parkedSenders.end()) {
      platform::daemon::Writer payload;
      payload.U32(1).I64(result);
      ParkedCall& sender = *parked->second;
      state.parkedSenders.erase(parked);
      sender.served = SendReply(sender.socket, 0, payload);
    }
  }
  state.changed.notify_all();
}

}  // namespace

std::optional<int64_t> SendSystemMessage(State& state, std::unique_lock<std::mutex>& lock, uint32_t window,
                                         uint32_t message, int64_t wParam, int64_t lParam,
                                         uint32_t milliseconds) {
  if (!state.windows.count(window)) return std::nullopt;
  // No client waits: no socket to watch, nobody to hand the reply to.
  platform::daemon::Reader nothing("");
  Call system{state, 0, -1, nothing, nullptr, 0, 0, {}};
  QueuedMessage queued;
  queued.message = message;
  queued.wParam = wParam;
  queued.lParam = lParam;
  return SendTo(system, lock, window, queued, Deadline(state, milliseconds), false);
}

void State::SignalQueue(uint32_t thread) {
  const auto watcher = queueWatchers.find(thread);
  if (watcher == queueWatchers.end() || !queues.contains(thread)) return;
  const char byte = 1;
  // A full socket is readable already; any other failure means nobody listens.
  if (send(watcher->second, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL) < 0 && errno != EAGAIN &&
      errno != EWOULDBLOCK) {
    DropQueueWatcher(thread);
  }
}

void State::WatchQueue(uint32_t thread, int socket) {
  DropQueueWatcher(thread);
  queueWatchers[thread] = socket;
}

void State::DropQueueWatcher(uint32_t thread) {
  const auto watcher = queueWatchers.find(thread);
  if (watcher == queueWatchers.end()) return;
  close(watcher->second);
  queueWatchers.erase(watcher);
}

void HandleRegisterWindowMessage(Call& call) {
  const std::string name = call.request.String();
  if (call.Malformed()) return;
  if (name.empty()) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  std::lock_guard lock(call.state.mutex);
  auto& messages = call.state.windowMessages;
  const std::string key = Folded(name);
  auto entry = messages.find(key);
  if (entry == messages.end()) {
    if (messages.size() > 0xFFFF - kFirstRegistered) {
      call.status = ERROR_NOT_ENOUGH_QUOTA;
      return;
    }
    entry = messages.emplace(key, kFirstRegistered + static_cast<uint32_t>(messages.size())).first;
  }
  call.reply.U32(entry->second);
}

void HandleCreateWindow(Call& call) {
  Window window;
  window.pid = call.client;
  window.thread = call.request.U32();
  window.className = call.request.String();
  window.title = call.request.String();
  if (call.Malformed()) return;
  if (window.className.empty() || window.thread == 0) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  std::lock_guard lock(call.state.mutex);
  const uint32_t handle = call.state.nextWindow;
  call.state.nextWindow += 2;  // window handles are even, as on Windows
  window.zOrder = call.state.nextZOrder++;
  call.state.windows.emplace(handle, std::move(window));
  call.reply.U32(handle);
}

void HandleDestroyWindow(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const auto window = call.state.windows.find(handle);
  // Only the owning process destroys its windows.
  if (window == call.state.windows.end() || window->second.pid != call.client) {
    call.status = ERROR_INVALID_WINDOW_HANDLE;
    return;
  }
  call.state.windows.erase(window);
  call.state.changed.notify_all();
}

void HandleFindWindow(Call& call) {
  const uint32_t flags = call.request.U32();
  const std::string className = Folded(call.request.String());
  const std::string title = Folded(call.request.String());
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  for (const auto& [handle, window] : call.state.windows) {
    if ((flags & 1) && Folded(window.className) != className) continue;
    if ((flags & 2) && Folded(window.title) != title) continue;
    call.reply.U32(handle);
    return;
  }
  call.status = ERROR_INVALID_WINDOW_HANDLE;  // FindWindowW gives NULL
}

void HandleWindowThread(Call& call) {
  const uint32_t handle = call.request.U32();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const auto window = call.state.windows.find(handle);
  if (window == call.state.windows.end()) {
    call.status = ERROR_INVALID_WINDOW_HANDLE;
    return;
  }
  call.reply.U32(static_cast<uint32_t>(window->second.pid)).U32(window->second.thread);
}

void HandleListWindows(Call& call) {
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const State& state = call.state;
  // Each window's place in the z-order counts the windows above it.
  std::vector<uint64_t> zOrders;
  for (const auto& [handle, window] : state.windows) zOrders.push_back(window.zOrder);
  std::sort(zOrders.begin(), zOrders.end(), std::greater<>());
  call.reply.U32(static_cast<uint32_t>(state.windows.size()));
  for (const auto& [handle, window] : state.windows) {
    call.reply.U32(handle).U32(static_cast<uint32_t>(window.pid)).U32(window.thread);
    call.reply.String(window.className).String(window.title).U32(state.WindowFlags(handle));
    call.reply.U32(state.OwnerOf(handle));
    for (const int32_t edge : {window.left, window.top, window.right, window.bottom})
      call.reply.U32(static_cast<uint32_t>(edge));
    const auto above = std::lower_bound(zOrders.begin(), zOrders.end(), window.zOrder, std::greater<>());
    call.reply.U32(static_cast<uint32_t>(above - zOrders.begin()));
  }
}

void HandlePostMessage(Call& call) {
  QueuedMessage message;
  message.window = call.request.U32();
  message.message = call.request.U32();
  message.wParam = call.request.I64();
  message.lParam = call.request.I64();
  if (call.Malformed()) return;
  std::lock_guard lock(call.state.mutex);
  const auto window = call.state.windows.find(message.window);
  if (window == call.state.windows.end()) {
    call.status = ERROR_INVALID_WINDOW_HANDLE;
    return;
  }
  Deliver(call.state, window->second.thread, message);
}

void HandleSendMessage(Call& call) {
  const uint32_t sender = call.request.U32();
  const uint32_t target = call.request.U32();
  QueuedMessage message;
  message.message = call.request.U32();
  message.wParam = call.request.I64();
  message.lParam = call.request.I64();
  const uint32_t milliseconds = call.request.U32();
  if (call.Malformed()) return;
  std::unique_lock lock(call.state.mutex);
  std::vector<uint32_t> targets;
  if (target == kBroadcast) {
    // The sender calls its own thread's windows itself.
    for (const auto& [handle, window] : call.state.windows) {
      if (window.pid != call.client || window.thread != sender) targets.push_back(handle);
    }
  } else if (call.state.windows.count(target)) {
    targets.push_back(target);
  } else {
    call.status = ERROR_INVALID_WINDOW_HANDLE;
    return;
  }
  // Each window gets the whole time-out; a hung one is skipped after it.
  uint32_t answered = 0;
  int64_t result = 0;
  for (const uint32_t window : targets) {
    if (!call.state.windows.count(window)) continue;
    const bool alone = target != kBroadcast;
    if (const auto answer = SendTo(call, lock, window, message, Deadline(call.state, milliseconds), alone)) {
      ++answered;
      result = *answer;
    }
  }
  call.reply.U32(answered).I64(result);
}

void HandleGetMessage(Call& call) {
  const uint32_t thread = call.request.U32();
  const uint32_t milliseconds = call.request.U32();
  const bool remove = call.request.U32() != 0;
  const auto answeredSendId = static_cast<uint64_t>(call.request.I64());
  const int64_t answer = call.request.I64();
  if (call.Malformed()) return;
  State& state = call.state;
  if (answeredSendId != 0) AnswerSender(state, answeredSendId, answer);
  std::unique_lock lock(state.mutex);
  const auto deadline = Deadline(state, milliseconds);
  ParkedCall receiver{call.socket};
  const auto unpark = [&] {
    if (const auto parked = state.parkedReceivers.find(thread);
        parked != state.parkedReceivers.end() && parked->second == &receiver) {
      state.parkedReceivers.erase(parked);
    }
  };
  for (;;) {
    if (receiver.served) {
      call.replied = true;
      return;
    }
    const auto queue = state.queues.find(thread);
    if (queue != state.queues.end()) {
      unpark();
      const QueuedMessage message = queue->second.front();
      // A sent message is always taken: its sender waits for the answer.
      if (remove || message.sendId != 0) queue->second.pop_front();
      if (queue->second.empty()) state.queues.erase(queue);  // a queue exists while it holds messages
      state.SignalQueue(thread);  // the look cleared the watcher; what is left must wake it again
      call.reply.U32(1).U32(message.window).U32(message.message).I64(message.wParam).I64(message.lParam);
      call.reply.I64(static_cast<int64_t>(message.sendId));
      return;
    }
    // A waiting GetMessageW takes the next message straight from whoever brings it.
    if (remove && milliseconds != 0) state.parkedReceivers[thread] = &receiver;
    if (Clock::now() >= deadline || !WaitAWhile(call, lock, deadline)) {
      if (receiver.served) continue;
      unpark();
      call.reply.U32(0);
      return;
    }
  }
}

void HandleWatchQueue(Call& call) {
  const uint32_t thread = call.request.U32();
  if (call.Malformed()) return;
  if (thread == 0 || call.fdCount != 1 || !IsStreamSocket(call.fds[0])) {
    call.status = ERROR_INVALID_PARAMETER;
    return;
  }
  std::lock_guard lock(call.state.mutex);
  call.state.WatchQueue(thread, std::exchange(call.fds[0], -1));
  call.state.SignalQueue(thread);  // for messages that came before
  call.state.WakeServerLoop();     // to notice the peer closing
}

}  // namespace kvdaemon
