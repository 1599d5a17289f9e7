// A machine whose daemon runs in this test process on a state the test can
// reach, so it can plug microphones (AudioDeviceArrived) the way the device
// tree does; none is plugged at first. Clients, this process included, connect through the machine's
// socket as usual.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <thread>

#include "machine/daemon/audio_devices.h"
#include "machine/daemon/session.h"
#include "platform/daemon/client.h"
#include "platform/machine.h"
#include "tests/support/test_machine.h"

namespace test {

inline platform::MachineSpec AudioSpec(const std::string& os, double timeScale) {
  auto spec = *platform::OsPreset(os);
  spec.timeScale = timeScale;
  return spec;
}

// The headset and a webcam, as the device tree describes them.
inline kvdaemon::CaptureDeviceInfo Headset() {
  return {
      "USB\\VID_7A3C&PID_721F&MI_00\\7&2B5C1D0A&0&0000",
      "KVN 72xx Headset",
      "\\\\?\\USB#VID_7A3C&PID_721F&MI_00#7&2b5c1d0a&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global",
      0x7A3C,
      0x721F,
      "KV0001"};
}

inline kvdaemon::CaptureDeviceInfo Webcam() {
  return {
      "USB\\VID_046D&PID_0825&MI_02\\6&1F3A9C2&0&0002",
      "HD Webcam C270",
      "\\\\?\\USB#VID_046D&PID_0825&MI_02#6&1f3a9c2&0&0002#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global",
      0x046D,
      0x0825,
      ""};
}

class AudioMachine {
 public:
  explicit AudioMachine(double timeScale = test::kFastTimeScale, const std::string& os = "win10-x64")
      : machine_(AudioSpec(os, timeScale)) {
    state_.timeScale = timeScale;
    state_.machineRoot = machine_.Root().string();
    state_.devices.loaded = true;  // no standard devices: the test plugs what it needs
    const std::string path = platform::daemon::SocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << path;
    EXPECT_EQ(listen(listen_, 16), 0);
    acceptor_ = std::thread([this] { Accept(); });
  }

  ~AudioMachine() {
    platform::daemon::Disconnect();
    stop_ = true;
    acceptor_.join();
    close(listen_);
    for (Client& client : clients_) {
      if (!*client.done) shutdown(client.socket, SHUT_RDWR);  // a finished one closed its socket
    }
    for (Client& client : clients_) client.thread.join();
  }

  void Plug(const kvdaemon::CaptureDeviceInfo& device) {
    std::lock_guard lock(state_.mutex);
    kvdaemon::AudioDeviceArrived(state_, device);
  }

  void Unplug(const kvdaemon::CaptureDeviceInfo& device) {
    std::lock_guard lock(state_.mutex);
    kvdaemon::AudioDeviceRemoved(state_, device.instanceId);
  }

  const std::filesystem::path& Root() const { return machine_.Root(); }
  kvdaemon::State& State() { return state_; }

 private:
  void Accept() {
    while (!stop_) {
      pollfd entry{listen_, POLLIN, 0};
      if (poll(&entry, 1, 20) <= 0) continue;
      const int socket = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (socket < 0) continue;
      auto done = std::make_shared<std::atomic<bool>>(false);
      clients_.push_back({socket, done, std::thread([this, socket, done] {
                            kvdaemon::ServeClient(state_, socket);
                            *done = true;
                          })});
    }
  }

  TestMachine machine_;
  kvdaemon::State state_;
  int listen_ = -1;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  struct Client {
    int socket;
    std::shared_ptr<std::atomic<bool>> done;
    std::thread thread;
  };
  std::list<Client> clients_;
};

}  // namespace test
