// Threads of one process: each has its own daemon connection, so one blocked
// in a wait holds up no other, while handles and mutex ownership stay the
// process's.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <thread>

#include "platform/last_error.h"
#include "tests/daemon/daemon_fixture.h"

namespace test {
namespace {

using platform::daemon::Reader;
using platform::daemon::Request;
using platform::daemon::Writer;
using ThreadConnectionTest = DaemonTest;

// A connection that introduces itself as a thread of process `pid`.
class ThreadOf {
 public:
  explicit ThreadOf(uint32_t pid) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, platform::daemon::SocketPath().c_str());
    welcomed_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                Ask(Request::Hello, Writer().U32(platform::daemon::kProtocolVersion).U32(pid)).U32() == 0;
  }
  ~ThreadOf() { close(fd_); }
  bool Welcomed() const { return welcomed_; }
  // The reply to one request, starting at its status.
  Reader Ask(Request kind, const Writer& payload) {
    Writer message;
    message.U16(static_cast<uint16_t>(kind));
    reply_.clear();
    EXPECT_TRUE(platform::daemon::SendFrame(fd_, message.Data() + payload.Data()) &&
                platform::daemon::ReceiveFrame(fd_, &reply_));
    return Reader(reply_);
  }

 private:
  int fd_;
  bool welcomed_ = false;
  std::string reply_;
};

TEST_F(ThreadConnectionTest, WaitOnOneThreadDoesNotBlockAnother) {
  const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  std::promise<DWORD> result;
  std::thread waiter([&] { result.set_value(WaitForSingleObject(event, INFINITE)); });
  auto waited = result.get_future();

  // The waiter sits in the daemon; these must still be answered meanwhile.
  std::thread worker([&] {
    const HANDLE mutex = CreateMutexW(nullptr, TRUE, L"KvWorkerMutex");
    EXPECT_NE(mutex, nullptr) << platform::daemon::LastDaemonError();
    EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_TRUE(SetEvent(event));
  });
  worker.join();
  ASSERT_EQ(waited.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(waited.get(), WAIT_OBJECT_0);
  waiter.join();

  // The worker's handle outlived it and its mutex is still the process's.
  const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"KvWorkerMutex");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
}

TEST_F(ThreadConnectionTest, HandlesOfAThreadAreSharedByTheProcess) {
  HANDLE event = nullptr;
  std::thread maker([&] { event = CreateEventW(nullptr, TRUE, FALSE, nullptr); });
  maker.join();
  ASSERT_NE(event, nullptr);
  // Made on a thread that has ended (and whose connection was its first).
  EXPECT_TRUE(SetEvent(event));
  std::thread user([&] { EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0); });
  user.join();
  EXPECT_TRUE(CloseHandle(event));
  std::thread closer([&] {
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  });
  closer.join();
}

TEST_F(ThreadConnectionTest, ProcessEndsWithItsLastConnection) {
  const HANDLE keep = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // starts the daemon
  ASSERT_NE(keep, nullptr);
  EXPECT_FALSE(ThreadOf(0).Welcomed());  // no process is 0
  auto first = std::make_unique<ThreadOf>(4242);
  ASSERT_TRUE(first->Welcomed());
  Reader created = first->Ask(Request::CreateMutex, Writer().String("KvOwnedByPid").U32(1));
  ASSERT_EQ(created.U32(), 0u);
  const uint32_t handle = created.U32();
  {
    // Another thread of that process uses the handle and owns the mutex too.
    ThreadOf second(4242);
    ASSERT_TRUE(second.Welcomed());
    EXPECT_EQ(second.Ask(Request::Wait, Writer().U32(handle).U32(0)).U32(), 0u);
    first.reset();  // one thread ends: the process and its ownership live on
    const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"KvOwnedByPid");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    // Another process does not see that handle.
    ThreadOf stranger(4343);
    EXPECT_EQ(stranger.Ask(Request::CloseHandle, Writer().U32(handle)).U32(), ERROR_INVALID_HANDLE);
  }
  // Its last connection closed: the mutex was abandoned.
  const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"KvOwnedByPid");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 500000), WAIT_ABANDONED);
}

}  // namespace
}  // namespace test
