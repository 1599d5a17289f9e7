// The LED dialog's command thread: it sleeps on an auto-reset signal and,
// 500 ms of machine time after each wake-up, runs the send step once with
// the state current then. Signals given before the send step runs are all
// answered by that one step, since it sends the state they changed. One
// thread serves every showing of the dialog; it ends when the dialog is
// destroyed, before the device library goes away.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace panel {

class LedCommandThread {
 public:
  explicit LedCommandThread(std::function<void()> send) : send_(std::move(send)) {}
  ~LedCommandThread() { Stop(); }
  LedCommandThread(const LedCommandThread&) = delete;
  LedCommandThread& operator=(const LedCommandThread&) = delete;

  // Starts the thread, unless it runs already.
  void Start();
  bool Running() const { return thread_.joinable(); }
  // Any thread: wakes the thread, or keeps a wake-up pending.
  void Signal();
  // Ends the thread (a pending send is dropped) and waits for it.
  void Stop();

 private:
  void Run();

  std::function<void()> send_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool signalled_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace panel
