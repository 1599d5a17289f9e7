// Tunehost as the setup program and the control application use it: the real
// program registered on a fast machine, started, signalled and stopped, with
// print_args standing in for the control application it starts.
#include <string>

#include "common/service_control.h"
#include "tests/payloads/tunehost_fixture.h"

namespace test {
namespace {

constexpr const char* kPanelLine = "\"C:\\Tools\\print_args.exe\" --trace";

TEST_F(TunehostTest, RegistrationMakesAnAutoStartServiceAndMayRepeat) {
  ASSERT_EQ(Register(), 0u);
  EXPECT_EQ(Register(), 0u);  // already registered: harmless

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Tunehost", 0,
                          KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  wchar_t image[MAX_PATH] = {};
  DWORD size = sizeof(image);
  ASSERT_EQ(RegQueryValueExW(key, L"ImagePath", nullptr, nullptr, reinterpret_cast<BYTE*>(image), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(image), L"\"" + std::wstring(kTunehostImage) + L"\"");
  for (const auto& [name, wanted] :
       {std::pair{L"Type", SERVICE_WIN32_OWN_PROCESS}, {L"Start", SERVICE_AUTO_START}}) {
    DWORD value = 0;
    size = sizeof(value);
    ASSERT_EQ(RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, wanted) << base::WideToUtf8(name);
  }
  RegCloseKey(key);
  EXPECT_EQ(ServiceState(), SERVICE_STOPPED);  // registered, not started
}

TEST_F(TunehostTest, UnknownArgumentsRegisterNothing) {
  std::wstring line = std::wstring(kTunehostImage) + L" /Install";
  PROCESS_INFORMATION information{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                             &information));
  EXPECT_EQ(Finish(information), 2u);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Tunehost", 0,
                          KEY_QUERY_VALUE, &key),
            ERROR_FILE_NOT_FOUND);
}

// The setup program's round (start, 128, stop) and the control application's
// two requests in between.
TEST_F(TunehostTest, RunsTheStoredCommandLinesForTheControlCodes) {
  ASSERT_EQ(Register(), 0u);
  PutCommand(L"AdminPrivilegeExecution_C1", std::string(kPanelLine) + " -servicestart");
  PutCommand(L"AdminPrivilegeExecutionOnBoot_C4", std::string(kPanelLine) + " -serviceboot");
  // Other values of the list are not what these codes run.
  PutCommand(L"UserPrivilegeExecution_C0", std::string(kPanelLine) + " -wrong");

  ASSERT_EQ(ControlTheService(L"Tunehost", 0, ServiceCaller::SetupProgram), 0);
  EXPECT_EQ(ServiceState(), SERVICE_RUNNING);
  EXPECT_EQ(ControlTheService(L"Tunehost", 128, ServiceCaller::SetupProgram), 0);
  EXPECT_EQ(ControlTheService(L"Tunehost", 193, ServiceCaller::ControlApplication), 0);
  EXPECT_TRUE(WaitForLog(std::string("print_args: ") + kPanelLine + " -servicestart"));
  EXPECT_EQ(ControlTheService(L"Tunehost", 196, ServiceCaller::ControlApplication), 0);
  EXPECT_TRUE(WaitForLog(std::string("print_args: ") + kPanelLine + " -serviceboot"));
  EXPECT_EQ(ServiceState(), SERVICE_RUNNING);
  EXPECT_EQ(ControlTheService(L"Tunehost", 1, ServiceCaller::SetupProgram), 0);
  EXPECT_EQ(ServiceState(), SERVICE_STOPPED);

  EXPECT_TRUE(LogHas("Tunehost: control 128"));
  EXPECT_TRUE(LogHas("##### Tunehost: notice from the setup program #####"));
  EXPECT_FALSE(LogHas(std::string("print_args: ") + kPanelLine + " -wrong"));
}

// A missing or empty value (or one only in the 64-bit view, which a 32-bit
// program does not see) is traced; the service keeps running.
TEST_F(TunehostTest, MissingCommandLinesAreTracedAndIgnored) {
  ASSERT_EQ(Register(), 0u);
  PutCommand(L"AdminPrivilegeExecution_C1", "");
  PutCommand(L"AdminPrivilegeExecutionOnBoot_C4", std::string(kPanelLine) + " -serviceboot", KEY_WOW64_64KEY);

  ASSERT_EQ(ControlTheService(L"Tunehost", 0, ServiceCaller::SetupProgram), 0);
  EXPECT_EQ(ControlTheService(L"Tunehost", 193, ServiceCaller::ControlApplication), 0);
  EXPECT_EQ(ControlTheService(L"Tunehost", 196, ServiceCaller::ControlApplication), 0);
  EXPECT_TRUE(WaitForLog("***** Tunehost: no command line under AdminPrivilegeExecution_C1 *****"));
  EXPECT_TRUE(WaitForLog("***** Tunehost: no command line under AdminPrivilegeExecutionOnBoot_C4 *****"));
  EXPECT_EQ(ServiceState(), SERVICE_RUNNING);
  EXPECT_EQ(ControlTheService(L"Tunehost", 1, ServiceCaller::SetupProgram), 0);
  EXPECT_FALSE(LogHas(std::string("print_args: ") + kPanelLine + " -serviceboot"));
}

}  // namespace
}  // namespace test
