// kvmachined's server: listens on the machine's socket, serves each client
// on a thread of its own, reaps the processes it spawned, and ends when no
// client and no process has been left for the idle time. Tests host it
// in-process on a thread.
//
// The daemon is the machine's kernel: the programs it starts end with it,
// and while it runs it keeps a mark in run/. A daemon that finds the mark of
// one that did not end cleanly knows the machine crashed: it ends what that
// one left running (recorded in run/processes/) and boots the machine
// afresh, as a PC starts after a crash.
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
