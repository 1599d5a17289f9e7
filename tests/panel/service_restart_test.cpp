// Restarting a Windows service as the listen check box restarts the audio
// service, on services that stop, do not run, never stop or refuse a stop.
#include <gtest/gtest.h>

#include "panel/sound/listen_to_device.h"
#include "tests/daemon/service_fixture.h"

namespace {

class ServiceRestartTest : public test::ServiceTest {};

TEST_F(ServiceRestartTest, StopsARunningServiceAndStartsItAgain) {
  const SC_HANDLE service = Create(L"KvRestart");
  ASSERT_TRUE(StartServiceW(service, 0, nullptr));
  // A start request returns before the service is up, so the test waits here; otherwise
  // RestartService could meet a service that is still starting.
  ASSERT_EQ(WaitForState(service, SERVICE_RUNNING), SERVICE_RUNNING);
  EXPECT_EQ(panel::RestartService(L"KvRestart"), 0);
  EXPECT_EQ(WaitForState(service, SERVICE_RUNNING), SERVICE_RUNNING);
  // SERVICE_CONTROL_STOP has the value 1. A running state alone would also hold if nothing had
  // been restarted, so the log has to prove the stop.
  EXPECT_NE(DebugLog().find("test_service: control 1"), std::string::npos)
      << "it was asked to stop: " << DebugLog();
  CloseServiceHandle(service);
}

// The result tells the failures apart: 1 for a refused stop, 2 for a stop that does not finish, 4
// for an unknown name.
TEST_F(ServiceRestartTest, ResultCodesForWhatCannotBeRestarted) {
  const SC_HANDLE stopped = Create(L"KvStopped");
  EXPECT_EQ(panel::RestartService(L"KvStopped"), 0) << "not running: only started";
  EXPECT_EQ(WaitForState(stopped, SERVICE_RUNNING), SERVICE_RUNNING);

  const SC_HANDLE stuck = Create(L"KvStuck");
  SetFault(L"KvStuck", 2);
  ASSERT_TRUE(StartServiceW(stuck, 0, nullptr));
  ASSERT_EQ(WaitForState(stuck, SERVICE_RUNNING), SERVICE_RUNNING);
  EXPECT_EQ(panel::RestartService(L"KvStuck"), 2) << "it never reports stopped";

  EXPECT_EQ(panel::RestartService(panel::kAudioService), 1) << "the machine's audio service takes no stop";
  EXPECT_EQ(panel::RestartService(L"KvMissing"), 4);
  // The stuck service may not obey, so the stop's result is not checked.
  for (const SC_HANDLE service : {stopped, stuck}) {
    SERVICE_STATUS status{};
    ControlService(service, SERVICE_CONTROL_STOP, &status);
    CloseServiceHandle(service);
  }
}

}  // namespace
