// A fast machine with the real Tunehost program installed in System32, and
// what the setup program does to it: the registration run and the stored
// command lines the service runs for the control application.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/text.h"
#include "common/service_control.h"
#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "tests/daemon/daemon_fixture.h"
#include "tests/support/debug_log.h"

namespace test {

inline constexpr const wchar_t* kTunehostImage = L"C:\\Windows\\System32\\Tunehost.exe";
inline constexpr const wchar_t* kWorkList = L"SOFTWARE\\KVN 72xx Software";

class TunehostTest : public DaemonTest {
 protected:
  explicit TunehostTest(const platform::MachineSpec& spec = FastSpec()) : DaemonTest(spec) {
    std::filesystem::create_directories(machine_.DriveC() / "Windows/System32");
    std::filesystem::copy_file(std::filesystem::path(KV_BIN_DIR) / "tunehost",
                               machine_.DriveC() / "Windows/System32/Tunehost.exe");
  }
  // A started service's process must not outlive the test: it would keep the
  // machine's daemon, and itself, running.
  ~TunehostTest() override { ControlTheService(L"Tunehost", 1, ServiceCaller::SetupProgram); }

  // The setup program's registration run: the path unquoted, then the
  // switch, handles inherited, high priority.
  DWORD Register() {
    std::wstring line = std::wstring(kTunehostImage) + L" /Service";
    PROCESS_INFORMATION information{};
    EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, HIGH_PRIORITY_CLASS, nullptr,
                               nullptr, nullptr, &information))
        << "error " << GetLastError();
    return Finish(information);
  }

  // Writes a work-list value; `view` picks the registry view it lands in.
  void PutCommand(const wchar_t* name, const std::string& line, REGSAM view = KEY_WOW64_32KEY) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kWorkList, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring data = base::Utf8ToWide(line);
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  DWORD ServiceState() {
    const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    const SC_HANDLE service = OpenServiceW(manager, L"Tunehost", SERVICE_QUERY_STATUS);
    SERVICE_STATUS status{};
    EXPECT_TRUE(QueryServiceStatus(service, &status)) << GetLastError();
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return status.dwCurrentState;
  }

  bool LogHas(const std::string& text) {
    const auto log = DebugLogTexts(machine_);
    return std::find(log.begin(), log.end(), text) != log.end();
  }

  // The started programs run on their own: polls (real time) for the line.
  bool WaitForLog(const std::string& text) {
    for (int i = 0; i < 300 && !LogHas(text); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return LogHas(text);
  }
};

}  // namespace test
