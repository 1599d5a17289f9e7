// kvmachined's server: listens on the machine's socket, serves each client
// on a thread of its own, reaps the processes it spawned, and ends when no
// client and no process has been left for the idle time. Tests host it
// in-process on a thread.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

namespace kvdaemon {

struct Options {
  std::filesystem::path machineRoot;
  std::chrono::milliseconds idleExit{3000};  // KV_MACHINED_IDLE_MS or --idle-ms
};

class Daemon {
 public:
  explicit Daemon(Options options) : options_(std::move(options)) {}
  // Serves until idle or Stop(). Returns 0, or 1 with `error` filled when the
  // socket cannot be set up.
  int Run(std::string* error);
  // Ends Run() from another thread; clients are disconnected.
  void Stop();

 private:
  Options options_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> wakeFd_{-1};  // Run()'s loop sleeps on it
};

}  // namespace kvdaemon
