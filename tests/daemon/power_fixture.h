// A fast machine for the tests of the machine's power: print_args, the test
// service and the window programs (window_app, forms_app) in C:\Tools, and
// what those tests do to it: Run entries, the shutdown privilege, programs
// with windows, the debug log.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "base/text.h"
#include "platform/power.h"
#include "platform/process.h"
#include "platform/session.h"
#include "tests/daemon/service_fixture.h"

namespace test {

// A machine clock for the tests whose programs must answer the end of the
// session within its time-outs, as they do when they pump: a tenth of real
// time gives them 500 ms and more even on a busy host.
inline constexpr double kSessionTimeScale = 10 * kFastTimeScale;

class PowerTest : public ServiceTest {
 protected:
  explicit PowerTest(const platform::MachineSpec& spec = FastSpec()) : ServiceTest(spec) {
    for (const char* program : {"window_app", "forms_app"})
      std::filesystem::copy_file(std::filesystem::path(KV_BIN_DIR) / program,
                                 machine_.DriveC() / "Tools" / (std::string(program) + ".exe"));
  }
  ~PowerTest() override {
    AdjustTokenPrivileges(Token(), TRUE, nullptr, 0, nullptr, nullptr);  // privileges are per process
    unsetenv("KV_ELEVATED");
  }

  void AddRunEntry(REGSAM view, const wchar_t* name, const std::wstring& commandLine) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                              nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(commandLine.c_str()),
                             static_cast<DWORD>((commandLine.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  void SetStart(const wchar_t* name, DWORD start) { SetServiceDword(name, L"Start", start); }

  // The test service `name`, started automatically at boot, and running now.
  SC_HANDLE StartAutomaticService(const wchar_t* name) {
    const SC_HANDLE service = Create(name);
    SetStart(name, SERVICE_AUTO_START);
    EXPECT_TRUE(StartServiceW(service, 0, nullptr)) << GetLastError();
    EXPECT_EQ(WaitForState(service, SERVICE_RUNNING), SERVICE_RUNNING);
    return service;
  }

  static HANDLE Token() {
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    return token;
  }

  // Asks for the shutdown privilege as programs do; the last-error it left.
  static DWORD EnableShutdown() {
    TOKEN_PRIVILEGES privileges{1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
    EXPECT_TRUE(LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid));
    EXPECT_TRUE(AdjustTokenPrivileges(Token(), FALSE, &privileges, 0, nullptr, nullptr));
    return GetLastError();
  }

  // Starts the command line and waits (real time) until a top-level window
  // of `className` (titled `title` when given) exists.
  PROCESS_INFORMATION StartWindowed(std::wstring commandLine, const wchar_t* className,
                                    const wchar_t* title = nullptr) {
    PROCESS_INFORMATION information{};
    EXPECT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &information))
        << "error " << GetLastError();
    for (int i = 0; i < 2000 && !FindWindowW(className, title); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(FindWindowW(className, title), nullptr) << "no window " << base::WideToUtf8(className);
    return information;
  }

  // window_app with a window of `className`, writing its journal to `journal`.
  PROCESS_INFORMATION StartWindowApp(const wchar_t* className, const std::filesystem::path& journal,
                                     const std::wstring& options = L"") {
    return StartWindowed(std::wstring(L"C:\\Tools\\window_app.exe ") + className +
                             L" Title WM_KV_TEST_EXIT " + options + L" --journal \"" +
                             base::Utf8ToWide(journal.string()) + L"\"",
                         className);
  }

  void Stop(SC_HANDLE service) {
    SERVICE_STATUS status{};
    ControlService(service, SERVICE_CONTROL_STOP, &status);
    EXPECT_EQ(WaitForState(service, SERVICE_STOPPED), SERVICE_STOPPED);
    CloseServiceHandle(service);
  }

  // Polls the debug log (real time) until it holds `text`.
  bool WaitForLog(const std::string& text) {
    for (int i = 0; i < 3000; ++i) {
      if (DebugLog().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The exit code of a process that has ended; closes its handle.
  static DWORD EndedWith(const PROCESS_INFORMATION& information) {
    EXPECT_EQ(WaitForSingleObject(information.hProcess, 0), WAIT_OBJECT_0) << "still running";
    DWORD code = 0xDEAD;
    EXPECT_TRUE(GetExitCodeProcess(information.hProcess, &code));
    CloseHandle(information.hProcess);
    return code;
  }
};

}  // namespace test
