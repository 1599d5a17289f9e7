// The daemon against bad clients: corrupt and truncated frames, a client that
// dies mid-request, another protocol version, and many clients starting it at
// once. Also the daemon hosted in this process.
#include "platform/daemon/protocol.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <set>
#include <thread>

#include "machine/daemon/daemon.h"
#include "platform/last_error.h"
#include "tests/daemon/daemon_fixture.h"
#include "tests/support/host_processes.h"
#include "tests/support/run_tool.h"

namespace test {
namespace {

using platform::daemon::Reader;
using platform::daemon::Request;
using platform::daemon::Writer;

// A connection of our own to the running daemon, speaking raw frames.
class RawClient {
 public:
  RawClient() {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, platform::daemon::SocketPath().c_str());
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  }
  ~RawClient() { close(fd_); }
  bool Connected() const { return connected_; }
  int Fd() const { return fd_; }
  bool SendRaw(const std::string& bytes) { return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0; }
  bool Send(Request kind, const Writer& payload) {
    Writer message;
    message.U16(static_cast<uint16_t>(kind));
    return platform::daemon::SendFrame(fd_, message.Data() + payload.Data());
  }
  bool Hello(uint32_t version = platform::daemon::kProtocolVersion) {
    Writer hello;
    hello.U32(version).U32(1);
    std::string reply;
    return Ask(Request::Hello, hello, &reply) && Reader(reply).U32() == 0;
  }
  bool Receive(std::string* reply) { return platform::daemon::ReceiveFrame(fd_, reply); }
  bool Ask(Request kind, const Writer& payload, std::string* reply) {
    return Send(kind, payload) && Receive(reply);
  }
  // True when the daemon closed this connection (a reset when it left our bytes unread).
  bool Closed() {
    char byte;
    return recv(fd_, &byte, 1, 0) <= 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

std::string LittleEndian32(uint32_t value) {
  Writer writer;
  writer.U32(value);
  return writer.Data();
}

using ProtocolTest = DaemonTest;

// Starts the daemon through the ordinary client and keeps it busy.
HANDLE KeepDaemonRunning() {
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, L"KvKeep");
  EXPECT_NE(mutex, nullptr) << platform::daemon::LastDaemonError();
  return mutex;
}

TEST_F(ProtocolTest, BadFramesCloseThatClientOnly) {
  KeepDaemonRunning();
  Writer shortName;
  shortName.U32(100).U32(0);  // a string length past the end
  Writer trailing;
  trailing.U32(1).U32(2).U32(3);  // CloseHandle with extra bytes
  Writer createMutex;
  createMutex.String("KvOther").U32(0);
  const struct {
    const char* what;
    bool hello;
    std::string bytes;
  } cases[] = {
      {"frame above the size limit", true, LittleEndian32(platform::daemon::kMaxFrameSize + 1) + "xx"},
      {"unknown request kind", true, LittleEndian32(2) + std::string("\xFF\x7F", 2)},
      {"request before hello", false, LittleEndian32(2) + std::string("\x06\x00", 2)},
      {"kind cut short", true, LittleEndian32(1) + "\x01"},
      {"truncated string", true,
       LittleEndian32(static_cast<uint32_t>(2 + shortName.Data().size())) + std::string("\x07\x00", 2) +
           shortName.Data()},
      {"trailing bytes", true,
       LittleEndian32(static_cast<uint32_t>(2 + trailing.Data().size())) + std::string("\x04\x00", 2) +
           trailing.Data()},
      // Only a close may go without an answer.
      {"one-way request other than CloseHandle", true,
       LittleEndian32(static_cast<uint32_t>(2 + createMutex.Data().size())) + std::string("\x07\x80", 2) +
           createMutex.Data()},
  };
  for (const auto& c : cases) {
    RawClient raw;
    ASSERT_TRUE(raw.Connected());
    if (c.hello) {
      ASSERT_TRUE(raw.Hello()) << c.what;
    }
    raw.SendRaw(c.bytes);
    EXPECT_TRUE(raw.Closed()) << c.what;
  }
  EXPECT_NE(ReadHostFile(machine_.Root() / "debug.log")
                .find("kvmachined: dropped a client after a malformed CreateMutex request"),
            std::string::npos);
  // The daemon still serves everyone else.
  EXPECT_NE(OpenMutexW(SYNCHRONIZE, FALSE, L"KvKeep"), nullptr);
  RawClient fresh;
  EXPECT_TRUE(fresh.Hello());
}

// A one-way close gets no answer, and the next request's answer is the next
// frame on the connection.
TEST_F(ProtocolTest, AOneWayCloseIsDoneWithoutAnAnswer) {
  KeepDaemonRunning();
  RawClient raw;
  ASSERT_TRUE(raw.Hello());
  Writer create;
  create.String("KvOneWay").U32(0);
  std::string reply;
  ASSERT_TRUE(raw.Ask(Request::CreateMutex, create, &reply));
  Reader created(reply);
  ASSERT_EQ(created.U32(), 0u);
  const uint32_t handle = created.U32();
  Writer close;
  close.U32(handle);
  Writer oneWay;
  oneWay.U16(static_cast<uint16_t>(Request::CloseHandle) | platform::daemon::kOneWayRequest);
  ASSERT_TRUE(platform::daemon::SendFrame(raw.Fd(), oneWay.Data() + close.Data()));
  ASSERT_TRUE(raw.Ask(Request::CloseHandle, close, &reply));
  EXPECT_EQ(Reader(reply).U32(), static_cast<uint32_t>(ERROR_INVALID_HANDLE))
      << "closed by the one-way close";
}

TEST_F(ProtocolTest, ClientDyingMidRequestLeavesTheDaemonServing) {
  KeepDaemonRunning();
  {
    RawClient raw;
    ASSERT_TRUE(raw.Hello());
    raw.SendRaw(LittleEndian32(40) + std::string("\x07\x00", 2) + "part");  // then gone
  }
  {
    // One blocked in a long wait when it dies; its mutex must not stay owned.
    RawClient raw;
    ASSERT_TRUE(raw.Hello());
    Writer create;
    create.String("KvDying").U32(1);
    std::string reply;
    ASSERT_TRUE(raw.Ask(Request::CreateMutex, create, &reply));
    Writer event;
    event.String("").U32(0).U32(0);
    ASSERT_TRUE(raw.Ask(Request::CreateEvent, event, &reply));
    Writer wait;
    wait.U32(Reader(reply.substr(4)).U32()).U32(0xFFFFFFFF);
    ASSERT_TRUE(raw.Send(Request::Wait, wait));
  }
  // Created anew once the dead client's handles are gone, or still there and abandoned.
  const HANDLE dying = CreateMutexW(nullptr, FALSE, L"KvDying");
  const DWORD result = WaitForSingleObject(dying, 500000);
  EXPECT_TRUE(result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) << result;
  RawClient fresh;
  EXPECT_TRUE(fresh.Hello());
}

TEST_F(ProtocolTest, OtherProtocolVersionIsRefusedWithAFix) {
  KeepDaemonRunning();
  RawClient raw;
  Writer hello;
  hello.U32(platform::daemon::kProtocolVersion + 1).U32(1).U32(77);  // a newer hello may carry more
  ASSERT_TRUE(raw.Send(Request::Hello, hello));
  std::string reply;
  ASSERT_TRUE(raw.Receive(&reply));
  Reader reader(reply);
  EXPECT_EQ(reader.U32(), 1306u);  // ERROR_REVISION_MISMATCH
  const std::string message = reader.String();
  const uint32_t version = platform::daemon::kProtocolVersion;
  EXPECT_NE(
      message.find("protocol " + std::to_string(version) + ", this program " + std::to_string(version + 1)),
      std::string::npos)
      << message;
  EXPECT_NE(message.find("KV_MACHINED"), std::string::npos) << message;
  EXPECT_TRUE(raw.Closed());
}

TEST_F(ProtocolTest, ClientsStartingAtOnceStartOneDaemon) {
  // jthreads: should starting one fail, the others are joined, and the test
  // reports the failure instead of the runtime aborting the whole program.
  std::vector<std::jthread> runs;
  std::atomic<int> succeeded{0};
  for (int i = 0; i < 4; ++i) {
    runs.emplace_back([&] {
      ToolResult result =
          RunKvmachineOn(machine_.Root(), {"run", "C:\\Tools\\print_args.exe", "--sleep", "40000"});
      succeeded += result.exitCode == 0;
    });
  }
  std::set<pid_t> seen;
  while (succeeded < 4 && seen.size() < 2) {
    for (pid_t pid : DaemonsOf(machine_.Root())) seen.insert(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  runs.clear();
  EXPECT_EQ(succeeded, 4);
  std::string pids;
  for (pid_t pid : seen) pids += std::to_string(pid) + " ";
  EXPECT_EQ(seen.size(), 1u) << "daemons: " << pids;
}

// Hosted in this process: serves the ordinary client, then ends once idle
// and takes its socket away.
TEST(HostedDaemonTest, ServesThenEndsWhenIdle) {
  TestMachine machine(FastSpec());
  kvdaemon::Daemon daemon({machine.Root(), std::chrono::milliseconds(100)});
  std::string error;
  int result = -1;
  std::thread server([&] { result = daemon.Run(&error); });
  const auto socket = machine.Root() / "run/kvmachined.sock";
  for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  setenv("KV_MACHINED", "/nonexistent/kvmachined", 1);  // must not start another
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, L"KvHosted");
  unsetenv("KV_MACHINED");
  EXPECT_NE(mutex, nullptr) << platform::daemon::LastDaemonError();
  platform::daemon::Disconnect();
  server.join();
  EXPECT_EQ(result, 0) << error;
  EXPECT_FALSE(std::filesystem::exists(socket));
}

// The test hosting a daemon is no program of that machine: stopping the
// daemon under its connection leaves it running, its calls failing (and
// starting no daemon) until it lets go of the machine. A program the daemon
// started ends with it.
TEST(HostedDaemonTest, StoppingItEndsItsProgramsButNotTheHost) {
  TestMachine machine(FastSpec());
  std::filesystem::create_directories(machine.DriveC() / "Tools");
  std::filesystem::copy_file(std::filesystem::path(KV_BIN_DIR) / "print_args",
                             machine.DriveC() / "Tools/print_args.exe");
  kvdaemon::Daemon daemon({machine.Root(), std::chrono::hours(1)});
  std::string error;
  std::thread server([&] { daemon.Run(&error); });
  for (int i = 0; i < 200 && !std::filesystem::exists(machine.Root() / "run/kvmachined.sock"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  setenv("KV_MACHINED", "/nonexistent/kvmachined", 1);  // must not start another
  std::wstring line = L"C:\\Tools\\print_args.exe --sleep 100000000";
  PROCESS_INFORMATION program{};
  ASSERT_TRUE(
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &program))
      << platform::daemon::LastDaemonError();
  daemon.Stop();
  server.join();
  EXPECT_FALSE(HostProcessRuns(static_cast<pid_t>(program.dwProcessId)));
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, nullptr), nullptr);
  EXPECT_NE(platform::daemon::LastDaemonError().find("the machine crashed"), std::string::npos)
      << platform::daemon::LastDaemonError();
  unsetenv("KV_MACHINED");
  platform::daemon::Disconnect();
}

TEST(HostedDaemonTest, StopEndsItWithClientsConnected) {
  TestMachine machine(FastSpec());
  kvdaemon::Daemon daemon({machine.Root(), std::chrono::hours(1)});
  std::string error;
  std::thread server([&] { daemon.Run(&error); });
  for (int i = 0; i < 200 && !std::filesystem::exists(machine.Root() / "run/kvmachined.sock"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  RawClient raw;
  ASSERT_TRUE(raw.Hello());
  daemon.Stop();
  server.join();
  EXPECT_TRUE(raw.Closed());
}

}  // namespace
}  // namespace test
