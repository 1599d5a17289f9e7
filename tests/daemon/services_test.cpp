// The service control manager: a real service process started, signalled
// and stopped; access rights; errors; the built-in audio service; the fault
// knob.
#include "tests/daemon/service_fixture.h"

namespace test {
namespace {

TEST_F(ServiceTest, StartUserControlsAndStop) {
  ASSERT_NE(manager_, nullptr) << GetLastError();
  const SC_HANDLE service = Create(L"KvTest");
  SERVICE_STATUS status{};
  ASSERT_TRUE(QueryServiceStatus(service, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
  EXPECT_FALSE(ControlService(service, 128, &status));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);

  ASSERT_TRUE(StartServiceW(service, 0, nullptr)) << GetLastError();
  ASSERT_EQ(WaitForState(service, SERVICE_RUNNING), SERVICE_RUNNING);
  EXPECT_FALSE(StartServiceW(service, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);

  EXPECT_TRUE(ControlService(service, 128, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);
  EXPECT_TRUE(ControlService(service, 255, &status));
  EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(WaitForState(service, SERVICE_STOPPED), SERVICE_STOPPED);

  const std::string log = DebugLog();
  const size_t first = log.find("test_service: control 128");
  const size_t second = log.find("test_service: control 255");
  const size_t stop = log.find("test_service: control 1\n");
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_LT(first, second);
  EXPECT_LT(second, stop);

  // Stopped, it starts again.
  ASSERT_TRUE(StartServiceW(service, 0, nullptr)) << GetLastError();
  ASSERT_EQ(WaitForState(service, SERVICE_RUNNING), SERVICE_RUNNING);
  EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(WaitForState(service, SERVICE_STOPPED), SERVICE_STOPPED);
  EXPECT_TRUE(CloseServiceHandle(service));
  EXPECT_FALSE(CloseServiceHandle(service));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ServiceTest, RightsOfAHandleLimitWhatItMayDo) {
  CloseServiceHandle(Create(L"KvTest"));
  const SC_HANDLE connect = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  ASSERT_NE(connect, nullptr);
  const SC_HANDLE all = OpenServiceW(connect, L"kvtest", SERVICE_ALL_ACCESS);  // names ignore case
  ASSERT_NE(all, nullptr) << GetLastError();
  const SC_HANDLE user =
      OpenServiceW(connect, L"KvTest", SERVICE_QUERY_STATUS | SERVICE_USER_DEFINED_CONTROL);
  ASSERT_NE(user, nullptr);
  SERVICE_STATUS status{};

  EXPECT_FALSE(StartServiceW(user, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(StartServiceW(all, 0, nullptr));
  ASSERT_EQ(WaitForState(user, SERVICE_RUNNING), SERVICE_RUNNING);
  EXPECT_TRUE(ControlService(user, 193, &status));
  EXPECT_FALSE(ControlService(user, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteService(user));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  for (const DWORD invalid : {0u, 2u, 127u, 256u}) {
    EXPECT_FALSE(ControlService(all, invalid, &status)) << invalid;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SERVICE_CONTROL) << invalid;
  }
  // A handle only to connect may not create services.
  EXPECT_EQ(CreateServiceW(connect, L"KvOther", nullptr, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                           SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, L"C:\\x.exe", nullptr, nullptr,
                           nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  EXPECT_TRUE(ControlService(all, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(WaitForState(all, SERVICE_STOPPED), SERVICE_STOPPED);
  EXPECT_NE(DebugLog().find("test_service: control 193"), std::string::npos);
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(all), 0), WAIT_FAILED);  // not waitable
  EXPECT_TRUE(CloseServiceHandle(user));
  EXPECT_TRUE(CloseServiceHandle(all));
  EXPECT_TRUE(CloseServiceHandle(connect));
}

TEST_F(ServiceTest, CreateOpenDeleteAndErrors) {
  EXPECT_EQ(OpenServiceW(manager_, L"KvMissing", SERVICE_QUERY_STATUS), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
  EXPECT_EQ(OpenServiceW(nullptr, L"audiosrv", SERVICE_QUERY_STATUS), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  const SC_HANDLE service = Create(L"KvTest");
  EXPECT_EQ(CreateServiceW(manager_, L"KVTEST", nullptr, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                           SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, L"C:\\x.exe", nullptr, nullptr,
                           nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_EXISTS);
  HKEY key = nullptr;
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\KvTest", 0, KEY_READ, &key),
      ERROR_SUCCESS);
  DWORD start = 0;
  DWORD size = sizeof(start);
  EXPECT_EQ(RegQueryValueExW(key, L"Start", nullptr, nullptr, reinterpret_cast<BYTE*>(&start), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(start, SERVICE_DEMAND_START);
  RegCloseKey(key);

  EXPECT_TRUE(DeleteService(service));
  EXPECT_TRUE(CloseServiceHandle(service));
  EXPECT_EQ(OpenServiceW(manager_, L"KvTest", SERVICE_QUERY_STATUS), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);

  // A service whose program is missing does not start.
  const SC_HANDLE broken = Create(L"KvBroken", L"C:\\Services\\missing.exe");
  EXPECT_FALSE(StartServiceW(broken, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  SERVICE_STATUS status{};
  EXPECT_TRUE(QueryServiceStatus(broken, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
  EXPECT_TRUE(CloseServiceHandle(broken));

  // Nor one whose program is not one of ours.
  PutHostFile(machine_.DriveC() / "Services/notes.exe", "just text\n");
  std::filesystem::permissions(machine_.DriveC() / "Services/notes.exe", std::filesystem::perms::owner_all);
  const SC_HANDLE text = Create(L"KvText", L"C:\\Services\\notes.exe");
  EXPECT_FALSE(StartServiceW(text, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
  EXPECT_TRUE(CloseServiceHandle(text));
}

TEST_F(ServiceTest, ServiceProgramRunOutsideTheManagerEnds) {
  std::wstring line = L"C:\\Services\\test_service.exe";
  PROCESS_INFORMATION information{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                             &information));
  EXPECT_EQ(Finish(information), 1u);  // its dispatcher finds no service to run
}

TEST_F(ServiceTest, AudioServiceRunsWithoutAProcess) {
  const SC_HANDLE audio = OpenServiceW(manager_, L"AudioSrv", SERVICE_ALL_ACCESS);
  ASSERT_NE(audio, nullptr) << GetLastError();
  SERVICE_STATUS status{};
  ASSERT_TRUE(QueryServiceStatus(audio, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);
  EXPECT_FALSE(StartServiceW(audio, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);
  EXPECT_TRUE(CloseServiceHandle(audio));
}

TEST_F(ServiceTest, FaultKnobHoldsTheReportedState) {
  const SC_HANDLE never = Create(L"KvNeverRuns");
  SetFault(L"KvNeverRuns", 1);
  ASSERT_TRUE(StartServiceW(never, 0, nullptr));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  SERVICE_STATUS status{};
  ASSERT_TRUE(QueryServiceStatus(never, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_START_PENDING);

  const SC_HANDLE stuck = Create(L"KvNeverStops");
  SetFault(L"KvNeverStops", 2);
  ASSERT_TRUE(StartServiceW(stuck, 0, nullptr));
  ASSERT_EQ(WaitForState(stuck, SERVICE_RUNNING), SERVICE_RUNNING);
  EXPECT_TRUE(ControlService(stuck, SERVICE_CONTROL_STOP, &status));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(QueryServiceStatus(stuck, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_STOP_PENDING);

  // The service behind the first one still takes a stop, so nothing outlives the test.
  EXPECT_TRUE(ControlService(never, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(WaitForState(never, SERVICE_STOPPED), SERVICE_STOPPED);
  CloseServiceHandle(never);
  CloseServiceHandle(stuck);
}

}  // namespace
}  // namespace test
