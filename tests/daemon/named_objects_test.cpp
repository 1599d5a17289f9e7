// Named mutexes and events, their namespaces, and a mutex released when the
// process holding it ends.
#include <chrono>

#include "platform/last_error.h"
#include "tests/daemon/daemon_fixture.h"

namespace test {
namespace {

using NamedObjectTest = DaemonTest;

TEST_F(NamedObjectTest, MutexCreateOpenAndNamespaces) {
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, L"KvSingle"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  SetLastError(ERROR_INVALID_DATA);
  const HANDLE first = CreateMutexW(nullptr, FALSE, L"KvSingle");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  const HANDLE second = CreateMutexW(nullptr, FALSE, L"Local\\KvSingle");  // the session namespace
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_NE(second, first);

  const HANDLE global = CreateMutexW(nullptr, FALSE, L"Global\\KvSingle");
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  EXPECT_NE(OpenMutexW(SYNCHRONIZE, FALSE, L"KvSingle"), nullptr);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, L"kvsingle"), nullptr);  // names are case-sensitive
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, L"KvSingle"), nullptr);  // a name of another kind
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(NamedObjectTest, MutexOwnershipAndRelease) {
  const HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // the owner may take it again
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  EXPECT_TRUE(CloseHandle(mutex));
  EXPECT_FALSE(CloseHandle(mutex));
}

TEST_F(NamedObjectTest, MutexHeldByAProcessIsReleasedWhenItEnds) {
  const HANDLE ready = CreateEventW(nullptr, FALSE, FALSE, L"KvReady");
  ASSERT_NE(ready, nullptr);
  const PROCESS_INFORMATION holder = Start(L"--mutex KvHeld --signal KvReady --sleep 30000");  // 0.3 s
  ASSERT_EQ(WaitForSingleObject(ready, 500000), WAIT_OBJECT_0);

  const HANDLE held = OpenMutexW(SYNCHRONIZE, FALSE, L"KvHeld");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(WaitForSingleObject(held, 0), WAIT_TIMEOUT);
  // The owner ended without releasing it: the waiter gets it abandoned.
  EXPECT_EQ(WaitForSingleObject(held, 500000), WAIT_ABANDONED);
  EXPECT_EQ(Finish(holder), 0u);
  EXPECT_TRUE(ReleaseMutex(held));
  EXPECT_TRUE(CloseHandle(held));
  // With every handle gone the name is free again.
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, L"KvHeld"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(NamedObjectTest, ProcessEndingClosesItsHandles) {
  const PROCESS_INFORMATION holder = Start(L"--mutex KvGone");
  EXPECT_EQ(Finish(holder), 0u);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, L"KvGone"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(NamedObjectTest, AutoResetEventWakesOneWaitManualStaysSet) {
  const HANDLE automatic = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  const HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  ASSERT_NE(automatic, nullptr);
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(SetEvent(automatic));
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  EXPECT_FALSE(SetEvent(CreateMutexW(nullptr, FALSE, nullptr)));  // not an event
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(NamedObjectTest, EventSetByAnotherProcessEndsTheWait) {
  const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, L"KvPing");
  const PROCESS_INFORMATION child = Start(L"--signal KvPing");
  EXPECT_EQ(WaitForSingleObject(event, 500000), WAIT_OBJECT_0);
  EXPECT_EQ(Finish(child), 0u);
}

TEST_F(NamedObjectTest, SleepRunsOnMachineTime) {
  const auto before = std::chrono::steady_clock::now();
  Sleep(3000);  // 30 ms real at scale 0.01
  const auto slept = std::chrono::steady_clock::now() - before;
  EXPECT_GE(slept, std::chrono::milliseconds(25));
  EXPECT_LT(slept, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace test
