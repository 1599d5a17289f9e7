// A fast machine with the test service program installed as
// C:\Services\test_service.exe and a handle to its service control manager.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "tests/daemon/daemon_fixture.h"

namespace test {

class ServiceTest : public DaemonTest {
 protected:
  explicit ServiceTest(const platform::MachineSpec& spec = FastSpec()) : DaemonTest(spec) {
    std::filesystem::create_directories(machine_.DriveC() / "Services");
    std::filesystem::copy_file(std::filesystem::path(KV_BIN_DIR) / "test_service",
                               machine_.DriveC() / "Services/test_service.exe");
    manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  }
  ~ServiceTest() override {
    if (manager_) CloseServiceHandle(manager_);
  }

  SC_HANDLE Create(const wchar_t* name, const wchar_t* image = L"\"C:\\Services\\test_service.exe\"") {
    const SC_HANDLE service = CreateServiceW(
        manager_, name, L"Test service", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
        SERVICE_ERROR_NORMAL, image, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(service, nullptr) << GetLastError();
    return service;
  }

  // Sets a DWORD of the service's registry key ("Start", "KvFault", …).
  void SetServiceDword(const wchar_t* name, const wchar_t* valueName, DWORD value) {
    HKEY key = nullptr;
    const std::wstring path = std::wstring(L"SYSTEM\\CurrentControlSet\\Services\\") + name;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  void SetFault(const wchar_t* name, DWORD fault) { SetServiceDword(name, L"KvFault", fault); }

  // Polls (real time, the service runs on its own) until the state is `wanted`.
  DWORD WaitForState(SC_HANDLE service, DWORD wanted) {
    SERVICE_STATUS status{};
    for (int i = 0; i < 200; ++i) {
      EXPECT_TRUE(QueryServiceStatus(service, &status));
      if (status.dwCurrentState == wanted) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status.dwCurrentState;
  }

  std::string DebugLog() { return ReadHostFile(machine_.Root() / "debug.log"); }

  SC_HANDLE manager_ = nullptr;
};

}  // namespace test
