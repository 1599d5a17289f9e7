// The daemon's request decoding and dispatch: a connection that says hello,
// then sends requests whose kinds and payloads the input gives, served by
// the daemon's client loop on a fresh machine state. Requests that start
// programs, wait, restart the machine or touch devices are left out: the
// kinds below are the ones answered at once from the state alone. The
// input: per request a kind byte, a payload length byte, the payload.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/scratch.h"
#include "machine/daemon/session.h"
#include "machine/daemon/state.h"
#include "platform/daemon/protocol.h"

using fuzz::Check;
using platform::daemon::Request;

namespace {

constexpr Request kKinds[] = {Request::Hello,
                              Request::GetExitCode,
                              Request::CloseHandle,
                              Request::CreateMutex,
                              Request::OpenMutex,
                              Request::ReleaseMutex,
                              Request::CreateEvent,
                              Request::SetEvent,
                              Request::ResetEvent,
                              Request::OpenScManager,
                              Request::OpenService,
                              Request::CreateService,
                              Request::DeleteService,
                              Request::QueryService,
                              Request::SetServiceStatus,
                              Request::RegisterWindowMessage,
                              Request::CreateWindow,
                              Request::DestroyWindow,
                              Request::FindWindow,
                              Request::WindowThread,
                              Request::ListWindows,
                              Request::PostMessage,
                              Request::SetWindowText,
                              Request::ShowWindow,
                              Request::WindowState,
                              Request::SetForegroundWindow,
                              Request::BringWindowToTop,
                              Request::GetForegroundWindow,
                              Request::NotifyIcon,
                              Request::ListNotifyIcons,
                              Request::ClickNotifyIcon,
                              Request::SetWindowOwner,
                              Request::MoveWindow,
                              Request::WindowPlace};

constexpr uint32_t kClientPid = 0x7FFF0001;  // no process of the host: ending the client ends nothing real

std::string Frame(const std::string& message) {
  platform::daemon::Writer length;
  length.U32(static_cast<uint32_t>(message.size()));
  return length.Data() + message;
}

std::string RequestMessage(uint16_t kind, std::string_view payload) {
  platform::daemon::Writer message;
  message.U16(kind);
  return message.Data() + std::string(payload);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  platform::daemon::Writer hello;
  hello.U32(platform::daemon::kProtocolVersion).U32(kClientPid);
  std::string stream = Frame(RequestMessage(static_cast<uint16_t>(Request::Hello), hello.Data()));
  size_t requests = 0;
  for (size_t i = 0; i + 2 <= input.size() && requests < 64; ++requests) {
    const uint8_t pick = static_cast<uint8_t>(input[i]);
    // The top bit asks for no reply, which only CloseHandle may.
    uint16_t kind = static_cast<uint16_t>(kKinds[(pick & 0x7F) % std::size(kKinds)]);
    if (pick & 0x80) kind |= platform::daemon::kOneWayRequest;
    const std::string_view payload = input.substr(i + 2, static_cast<uint8_t>(input[i + 1]));
    stream += Frame(RequestMessage(kind, payload));
    i += 2 + payload.size();
  }

  int ends[2];
  Check(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0);
  Check(write(ends[0], stream.data(), stream.size()) == static_cast<ssize_t>(stream.size()));
  shutdown(ends[0], SHUT_WR);
  {
    kvdaemon::State state;
    state.machineRoot = fuzz::ScratchFolder().string();
    kvdaemon::ServeClient(state, ends[1]);  // closes its end
  }
  close(ends[0]);
  return 0;
}
