// The restart of the machine: the session ends, services restart by their
// start type, the Run entries of the 32-bit view run; and the shutdown
// privilege that ExitWindowsEx demands.
#include "platform/power.h"

#include "platform/sync.h"
#include "tests/daemon/power_fixture.h"
#include "tests/support/run_tool.h"

namespace test {
namespace {

TEST_F(PowerTest, RebootEndsTheSessionRestartsServicesAndRunsTheRunEntries) {
  const SC_HANDLE automatic = Create(L"AutoSvc");
  const SC_HANDLE manual = Create(L"DemandSvc");
  SetStart(L"AutoSvc", SERVICE_AUTO_START);
  ASSERT_TRUE(StartServiceW(manual, 0, nullptr)) << GetLastError();
  ASSERT_EQ(WaitForState(manual, SERVICE_RUNNING), SERVICE_RUNNING);
  const HANDLE ran = CreateEventW(nullptr, FALSE, FALSE, L"RanAtLogon");
  AddRunEntry(KEY_WOW64_32KEY, L"Tool", L"\"C:\\Tools\\print_args.exe\" --signal RanAtLogon");
  AddRunEntry(KEY_WOW64_64KEY, L"NativeTool", L"C:\\Tools\\print_args.exe --signal RanAtLogon");
  const PROCESS_INFORMATION session = Start(L"--sleep 100000000");

  const ToolResult result = RunKvmachineOn(machine_.Root(), {"reboot"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out + result.err, "");

  EXPECT_EQ(WaitForSingleObject(session.hProcess, 0), WAIT_OBJECT_0);
  CloseHandle(session.hProcess);
  EXPECT_EQ(WaitForState(manual, SERVICE_STOPPED), SERVICE_STOPPED);
  // The logon comes once the automatic services run: their controls are taken.
  SERVICE_STATUS status{};
  ASSERT_TRUE(QueryServiceStatus(automatic, &status));
  EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(WaitForSingleObject(ran, 300000), WAIT_OBJECT_0);
  CloseHandle(ran);
  const std::string log = DebugLog();
  EXPECT_NE(log.find("restart: ended 1 session processes"), std::string::npos) << log;
  EXPECT_NE(log.find("restart: stopped 1 services\n"), std::string::npos) << log;
  EXPECT_NE(log.find("test_service: control 1\n"), std::string::npos) << "asked to stop, not killed";
  EXPECT_NE(log.find("restart: started service AutoSvc\n"), std::string::npos) << log;
  EXPECT_NE(log.find("restart: Run entry Tool: \"C:\\Tools\\print_args.exe\" --signal RanAtLogon"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("NativeTool"), std::string::npos) << "the 64-bit view's Run key is not the logon's";
  EXPECT_NE(log.find("restart: done"), std::string::npos) << log;
  Stop(automatic);
  CloseServiceHandle(manual);
}

TEST_F(PowerTest, ShutdownEndsProgramsAndServicesAndStartsNothing) {
  const SC_HANDLE automatic = StartAutomaticService(L"AutoSvc");
  AddRunEntry(KEY_WOW64_32KEY, L"Tool", L"C:\\Tools\\print_args.exe");
  const PROCESS_INFORMATION session = Start(L"--sleep 100000000");

  const ToolResult result = RunKvmachineOn(machine_.Root(), {"shutdown"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out + result.err, "");
  EXPECT_EQ(WaitForSingleObject(session.hProcess, 0), WAIT_OBJECT_0);
  CloseHandle(session.hProcess);
  EXPECT_EQ(WaitForState(automatic, SERVICE_STOPPED), SERVICE_STOPPED);
  const std::string log = DebugLog();
  EXPECT_NE(log.find("shutdown: ended 1 session processes"), std::string::npos) << log;
  EXPECT_NE(log.find("shutdown: stopped 1 services\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("restart:"), std::string::npos) << "no service starts, no Run entry runs";
  CloseServiceHandle(automatic);
}

TEST_F(PowerTest, AServiceThatDoesNotStopIsKilled) {
  // Never reports to the manager, so it never takes the stop control.
  const SC_HANDLE deaf = Create(L"Deaf", L"C:\\Tools\\print_args.exe --sleep 100000000");
  ASSERT_TRUE(StartServiceW(deaf, 0, nullptr)) << GetLastError();
  EXPECT_EQ(platform::RestartMachine(), ERROR_SUCCESS);
  EXPECT_EQ(WaitForState(deaf, SERVICE_STOPPED), SERVICE_STOPPED);
  EXPECT_NE(DebugLog().find("restart: stopped 1 services, the late ones killed"), std::string::npos)
      << DebugLog();
  CloseServiceHandle(deaf);
}

TEST_F(PowerTest, ABrokenRunEntryIsTracedAndTheRestartGoesOn) {
  AddRunEntry(KEY_WOW64_32KEY, L"Gone", L"C:\\Nowhere\\missing.exe");
  AddRunEntry(KEY_WOW64_32KEY, L"Works", L"C:\\Tools\\print_args.exe");
  // As an installer leaves a program it wrote: no execute permission on the host.
  const auto written = machine_.DriveC() / "Tools/written.exe";
  std::filesystem::copy_file(machine_.DriveC() / "Tools/print_args.exe", written);
  std::filesystem::permissions(written,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  AddRunEntry(KEY_WOW64_32KEY, L"Written", L"C:\\Tools\\written.exe");
  EXPECT_EQ(platform::RestartMachine(), ERROR_SUCCESS);
  const std::string log = DebugLog();
  EXPECT_NE(log.find("restart: Run entry Written: C:\\Tools\\written.exe\n"), std::string::npos) << log;
  EXPECT_NE(log.find("restart: Run entry Gone: C:\\Nowhere\\missing.exe failed (error"), std::string::npos)
      << log;
  EXPECT_NE(log.find("restart: Run entry Works: C:\\Tools\\print_args.exe\n"), std::string::npos) << log;
}

// The logon is over once each Run entry's program has begun, having
// connected to the machine or ended: the trace print_args writes, slow to
// start, just before it first asks the machine for anything is in the log by
// the time the reboot returns.
TEST_F(PowerTest, RebootReturnsOnceTheRunEntriesHaveBegun) {
  for (const wchar_t* name : {L"First", L"Second"})
    AddRunEntry(KEY_WOW64_32KEY, name,
                std::wstring(L"C:\\Tools\\print_args.exe --pause 5000 --trace --signal ") + name);
  const ToolResult result = RunKvmachineOn(machine_.Root(), {"reboot"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string log = DebugLog();
  for (const char* name : {"First", "Second"})
    EXPECT_NE(
        log.find(std::string("print_args: C:\\Tools\\print_args.exe --pause 5000 --trace --signal ") + name),
        std::string::npos)
        << log;
  EXPECT_EQ(log.find("Run entries still starting"), std::string::npos) << log;
}

TEST_F(PowerTest, OnlyAnElevatedProcessCanEnableTheShutdownPrivilege) {
  unsetenv("KV_ELEVATED");
  EXPECT_EQ(EnableShutdown(), ERROR_NOT_ALL_ASSIGNED);
  EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, SHTDN_REASON_MAJOR_APPLICATION));
  EXPECT_EQ(GetLastError(), ERROR_PRIVILEGE_NOT_HELD);

  setenv("KV_ELEVATED", "1", 1);
  EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT, 0)) << "held, but not yet enabled";
  EXPECT_EQ(GetLastError(), ERROR_PRIVILEGE_NOT_HELD);
  EXPECT_EQ(EnableShutdown(), ERROR_SUCCESS);
  EXPECT_FALSE(ExitWindowsEx(EWX_SHUTDOWN | EWX_FORCE, 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(DebugLog().find("restart:"), std::string::npos);
  // Returns once the restart has begun, as on Windows.
  EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT | EWX_FORCEIFHUNG, SHTDN_REASON_MAJOR_SOFTWARE)) << GetLastError();
  EXPECT_TRUE(WaitForLog("restart: done"));
}

TEST_F(PowerTest, TokenCallsRefuseWhatWindowsRefuses) {
  LUID luid{};
  EXPECT_FALSE(LookupPrivilegeValueW(nullptr, L"SeNoSuchPrivilege", &luid));
  EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_PRIVILEGE);
  EXPECT_TRUE(LookupPrivilegeValueW(L"", L"seshutdownprivilege", &luid));
  HANDLE token = nullptr;
  EXPECT_FALSE(OpenProcessToken(nullptr, TOKEN_QUERY, &token));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(AdjustTokenPrivileges(GetCurrentProcess(), TRUE, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // The previous state reports the change, and needs room for it.
  setenv("KV_ELEVATED", "1", 1);
  TOKEN_PRIVILEGES wanted{1, {{luid, SE_PRIVILEGE_ENABLED}}};
  TOKEN_PRIVILEGES previous{};
  DWORD length = 0;
  EXPECT_FALSE(AdjustTokenPrivileges(Token(), FALSE, &wanted, sizeof(DWORD), &previous, &length));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(length, sizeof(TOKEN_PRIVILEGES));
  EXPECT_TRUE(AdjustTokenPrivileges(Token(), FALSE, &wanted, sizeof(previous), &previous, &length));
  EXPECT_EQ(previous.PrivilegeCount, 1u);
  EXPECT_EQ(previous.Privileges[0].Attributes, 0u) << "it was disabled";
}

}  // namespace
}  // namespace test
