// ControlTheService against the machine's service control manager and the
// test service: every result code, the polls, and the control application's
// restricted rights.
#include "common/service_control.h"

#include <cstdlib>

#include "tests/daemon/service_fixture.h"

namespace test {
namespace {

using ServiceControlTest = ServiceTest;
using Clock = std::chrono::steady_clock;

// 30 polls of 300 ms machine time at the fixture's time scale 0.01.
constexpr auto kPollTime = std::chrono::milliseconds(90);

TEST_F(ServiceControlTest, StartSignalStop) {
  CloseServiceHandle(Create(L"Tunehost"));
  EXPECT_EQ(ControlTheService(L"Tunehost", 1, ServiceCaller::SetupProgram), 0);    // already stopped
  EXPECT_EQ(ControlTheService(L"Tunehost", 128, ServiceCaller::SetupProgram), 0);  // not running: still 0
  EXPECT_EQ(ControlTheService(L"Tunehost", 0, ServiceCaller::SetupProgram), 0);
  const SC_HANDLE service = OpenServiceW(manager_, L"Tunehost", SERVICE_QUERY_STATUS);
  SERVICE_STATUS status{};
  ASSERT_TRUE(QueryServiceStatus(service, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);

  const auto before = Clock::now();
  EXPECT_EQ(ControlTheService(L"Tunehost", 0, ServiceCaller::ControlApplication), 0);  // running: at once
  EXPECT_LT(Clock::now() - before, kPollTime / 3);
  EXPECT_EQ(ControlTheService(L"Tunehost", 128, ServiceCaller::SetupProgram), 0);
  EXPECT_EQ(ControlTheService(L"Tunehost", 193, ServiceCaller::ControlApplication), 0);
  EXPECT_EQ(ControlTheService(L"Tunehost", 196, ServiceCaller::ControlApplication), 0);
  EXPECT_EQ(ControlTheService(L"Tunehost", 1, ServiceCaller::SetupProgram), 0);
  ASSERT_TRUE(QueryServiceStatus(service, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
  CloseServiceHandle(service);

  const std::string log = DebugLog();
  size_t at = 0;
  for (const char* line : {"control 128", "control 193", "control 196", "control 1\n"}) {
    const size_t found = log.find(std::string("test_service: ") + line, at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << log;
    at = found == std::string::npos ? at : found;
  }
  // The code sent while stopped never reached the service.
  EXPECT_EQ(log.find("test_service: control 128"), log.rfind("test_service: control 128"));
}

TEST_F(ServiceControlTest, OpenFailures) {
  for (const DWORD code : {0u, 1u, 128u, 193u})
    EXPECT_EQ(ControlTheService(L"Tunehost", code, ServiceCaller::ControlApplication), 2) << code;
}

// A machine whose daemon cannot be started.
TEST(ServiceControlNoDaemonTest, ManagerUnreachable) {
  TestMachine machine(FastSpec());
  setenv("KV_MACHINED", "/nonexistent/kvmachined", 1);
  const int result = ControlTheService(L"Tunehost", 0, ServiceCaller::SetupProgram);
  unsetenv("KV_MACHINED");
  platform::daemon::Disconnect();
  EXPECT_EQ(result, 1);
}

TEST_F(ServiceControlTest, RequestFailures) {
  // The audio service runs but takes no stop.
  EXPECT_EQ(ControlTheService(L"audiosrv", 1, ServiceCaller::SetupProgram), 4);
  CloseServiceHandle(Create(L"Tunehost", L"C:\\Services\\missing.exe"));
  EXPECT_EQ(ControlTheService(L"Tunehost", 0, ServiceCaller::SetupProgram), 6);
}

TEST_F(ServiceControlTest, NeverRunningOrNeverStoppedEndsAfterThePolls) {
  CloseServiceHandle(Create(L"Tunehost"));
  SetFault(L"Tunehost", 1);
  auto before = Clock::now();
  EXPECT_EQ(ControlTheService(L"Tunehost", 0, ServiceCaller::SetupProgram), 7);
  EXPECT_GE(Clock::now() - before, kPollTime);
  // Found still starting, it is awaited again rather than asked to start twice.
  EXPECT_EQ(ControlTheService(L"Tunehost", 0, ServiceCaller::SetupProgram), 7);
  EXPECT_EQ(ControlTheService(L"Tunehost", 1, ServiceCaller::SetupProgram), 0);  // the process itself stops

  CloseServiceHandle(Create(L"Stuck"));
  SetFault(L"Stuck", 2);
  EXPECT_EQ(ControlTheService(L"Stuck", 0, ServiceCaller::SetupProgram), 0);
  before = Clock::now();
  EXPECT_EQ(ControlTheService(L"Stuck", 1, ServiceCaller::SetupProgram), 5);
  EXPECT_GE(Clock::now() - before, kPollTime);
  EXPECT_EQ(ControlTheService(L"Stuck", 1, ServiceCaller::SetupProgram), 5);  // still stopping: awaited again
}

}  // namespace
}  // namespace test
