// A fast machine with a headset plugged in, the real Tunehost program, and
// what the setup program installs for the filter: the KvFilt service key,
// its image and the supported-device group.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/device_passes.h"
#include "common/driver_service_key.h"
#include "platform/daemon/client.h"
#include "platform/deviceio.h"
#include "platform/devices.h"
#include "tests/payloads/tunehost_fixture.h"

namespace test {

inline constexpr wchar_t kFilterPath[] = L"\\\\.\\Class#UsbAudioExtension&7A3C&721F";
inline constexpr char kSerial[] = "KV721F-0001";

class DeviceTest : public TunehostTest {
 protected:
  // `spec` picks the machine's Windows (FastSpec: Windows 10, 64-bit).
  explicit DeviceTest(const platform::MachineSpec& spec = FastSpec()) : TunehostTest(spec) {
    EXPECT_EQ(Plug(), ERROR_SUCCESS);
  }

  static DWORD Plug(uint32_t productId = 0x721F, const std::string& serial = kSerial,
                    uint32_t reportLength = 65) {
    platform::daemon::Writer request;
    request.U32(0x7A3C).U32(productId).String(serial).U32(reportLength);
    return platform::daemon::Call(platform::daemon::Request::MachinePlug, request).status;
  }

  static DWORD Unplug(const std::string& serial = kSerial) {
    platform::daemon::Writer request;
    request.String(serial);
    return platform::daemon::Call(platform::daemon::Request::MachineUnplug, request).status;
  }

  // The headset's ENC button held down or let go (`kvmachine press|release`).
  static DWORD PressEncButton(bool pressed, const std::string& serial = kSerial) {
    platform::daemon::Writer request;
    request.String(serial).U32(pressed ? 1 : 0);
    return platform::daemon::Call(platform::daemon::Request::MachineButton, request).status;
  }

  static std::string Dump() {
    const auto reply = platform::daemon::Call(platform::daemon::Request::MachineDeviceDump, {});
    return platform::daemon::Reader(reply.payload).String();
  }

  // "started" or "stopped" for the node whose instance id begins with `prefix`, as the dump shows it.
  static std::string NodeState(const std::string& prefix) {
    const std::string dump = Dump();
    const size_t line = dump.find("  node " + prefix);
    if (line == std::string::npos) return "missing";
    const size_t end = dump.find('\n', line);
    return dump.substr(dump.rfind(' ', end) + 1, end - dump.rfind(' ', end) - 1);
  }

  static DWORD Fault(const std::string& name) {
    platform::daemon::Writer request;
    request.String(name);
    return platform::daemon::Call(platform::daemon::Request::MachineDeviceFault, request).status;
  }

  // The driver as the setup program installs it: service key and image.
  void InstallFilterDriver() {
    ASSERT_EQ(CreateDriverServiceKey(L"KvFilt"), 0);
    const auto drivers = machine_.DriveC() / "Windows/System32/drivers";
    std::filesystem::create_directories(drivers);
    std::ofstream(drivers / "KvFilt.sys") << "KvFilt";
  }

  // KvFilt loaded on the headset as after setup and a restart: driver
  // installed, named in the audio function's lower filters, device restarted.
  void AttachFilter() {
    InstallFilterDriver();
    const HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
    SP_DEVINFO_DATA device{sizeof(SP_DEVINFO_DATA), {}, 0, 0};
    const std::wstring filters = std::wstring(L"KvFilt") + L'\0' + L'\0';
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
      WCHAR instance[256] = {};
      SetupDiGetDeviceInstanceIdW(set, &device, instance, 256, nullptr);
      if (std::wstring(instance).rfind(L"USB\\VID_7A3C&PID_721F&MI_00\\", 0) != 0) continue;
      EXPECT_TRUE(SetupDiSetDeviceRegistryPropertyW(set, &device, SPDRP_LOWERFILTERS,
                                                    reinterpret_cast<const BYTE*>(filters.data()),
                                                    static_cast<DWORD>(filters.size() * sizeof(WCHAR))));
      EXPECT_EQ(RestartDevice(set, &device), 1);
    }
    SetupDiDestroyDeviceInfoList(set);
  }

  // The machine's debug output, for failure messages.
  std::string LogText() {
    std::string text;
    for (const auto& line : DebugLogTexts(machine_)) text += line + "\n";
    return text;
  }

  static bool FilterPresent() {
    const HANDLE device = CreateFileW(kFilterPath, GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) return false;
    CloseHandle(device);
    return true;
  }

  // Registers Tunehost and starts it; returns once it reports running.
  void StartTunehost() {
    ASSERT_EQ(Register(), 0u);
    const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    const SC_HANDLE service = OpenServiceW(manager, L"Tunehost", SERVICE_START | SERVICE_QUERY_STATUS);
    ASSERT_TRUE(StartServiceW(service, 0, nullptr)) << GetLastError();
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    for (int i = 0; i < 500 && ServiceState() != SERVICE_RUNNING; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(ServiceState(), static_cast<DWORD>(SERVICE_RUNNING));
  }
};

}  // namespace test
