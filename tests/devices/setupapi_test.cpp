// Device sets, registry properties and property changes as the Setup API
// gives them, served by a real kvmachined.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/text.h"
#include "common/device_passes.h"
#include "platform/power.h"
#include "tests/devices/device_fixture.h"

namespace test {
namespace {

// The headset's first hardware ID, the one with the revision. DeviceWithId compares only the first
// string, so the shorter ID without REV_0100 would find nothing.
constexpr wchar_t kHeadsetAudioId[] = L"USB\\VID_7A3C&PID_721F&REV_0100&MI_00";

// The set's device whose first hardware ID is `id`; DevInst 0 when none.
SP_DEVINFO_DATA DeviceWithId(HDEVINFO set, const wchar_t* id) {
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof(device);
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    // The property is a list of strings, each ended by a null. Building a std::wstring from the
    // array stops at the first null, which leaves just the first ID. A device whose ID cannot be
    // read is passed over.
    WCHAR ids[512] = {};
    if (SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_HARDWAREID, nullptr,
                                          reinterpret_cast<BYTE*>(ids), sizeof(ids), nullptr) &&
        std::wstring(ids) == id)
      return device;
  }
  // cbSize is filled in here too, so the result is a well-formed structure and callers tell a miss
  // by DevInst alone.
  return SP_DEVINFO_DATA{sizeof(SP_DEVINFO_DATA), {}, 0, 0};
}

// Gives the filters in their stored order, or an empty list when the property is not set.
std::vector<std::wstring> LowerFilters(HDEVINFO set, SP_DEVINFO_DATA& device) {
  DWORD type = 0;
  const auto data = GetDeviceRegistryPropertyAlloc(set, &device, SPDRP_LOWERFILTERS, &type);
  std::vector<std::wstring> names;
  if (!data) return names;
  // Steps over each string and its null until it meets the empty string that ends the list. For
  // "Other", "KvFilt" the pointer moves from 0 to 6 and then to 13, where the closing null stops
  // it.
  for (auto* name = reinterpret_cast<const WCHAR*>(data.get()); *name; name += std::wcslen(name) + 1)
    names.emplace_back(name);
  return names;
}

class SetupApiTest : public DeviceTest {
 protected:
  // The caller owns the set and must destroy it. DIGCF_ALLCLASSES is required because no class
  // GUID is passed; without it the call is refused.
  HDEVINFO AllPresent() {
    return SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
  }
};

TEST_F(SetupApiTest, HardwareIdSizeQueryThenRead) {
  const HDEVINFO set = AllPresent();
  ASSERT_NE(set, INVALID_HANDLE_VALUE) << GetLastError() << " " << platform::daemon::LastDaemonError();
  SP_DEVINFO_DATA device = DeviceWithId(set, kHeadsetAudioId);
  ASSERT_NE(device.DevInst, 0u);
  DWORD type = 0, size = 0;
  // A null buffer of size 0 asks for the size. The call counts as failed, yet it still fills in
  // the type and the byte count that the next steps use.
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_HARDWAREID, &type, nullptr, 0, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // The nulls are added one by one because a literal converted to std::wstring would end at its
  // first null. The last one closes the list and counts towards the size.
  const std::wstring expected =
      std::wstring(kHeadsetAudioId) + L'\0' + L"USB\\VID_7A3C&PID_721F&MI_00" + L'\0' + L'\0';
  EXPECT_EQ(size, expected.size() * sizeof(WCHAR));
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  std::vector<WCHAR> buffer(size / sizeof(WCHAR));
  // One character short of the need, so even a missing final null must be refused rather than cut
  // off.
  DWORD small = size - sizeof(WCHAR);
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_HARDWAREID, &type,
                                                 reinterpret_cast<BYTE*>(buffer.data()), small, &small));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_HARDWAREID, &type,
                                                reinterpret_cast<BYTE*>(buffer.data()), size, nullptr));
  // Compares the whole buffer, the inner and closing nulls included, which a comparison of C
  // strings would miss.
  EXPECT_EQ(std::wstring(buffer.begin(), buffer.end()), expected);
  // A property that is not set, and a device structure of the wrong size.
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_LOWERFILTERS, &type, nullptr, 0, &size));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  // A number that names no property gives a different error from a known property that has no
  // value, as just above.
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &device, 0x40, &type, nullptr, 0, &size));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_REG_PROPERTY);
  // cbSize is how the API recognises the structure's version, so a wrong one is refused although
  // the device and the property are good. The structure is not used again after this.
  device.cbSize = 4;
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_HARDWAREID, &type, nullptr, 0, &size));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
  // The first call ended the handle, so destroying it twice must be reported as an invalid handle.
  EXPECT_FALSE(SetupDiDestroyDeviceInfoList(set));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(SetupApiTest, UnpluggedHeadsetStaysAsPhantomOutsidePresentSets) {
  // Comes before either set is built, so both describe the machine without the headset and differ
  // only in DIGCF_PRESENT.
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  const HDEVINFO present = AllPresent();
  EXPECT_EQ(DeviceWithId(present, kHeadsetAudioId).DevInst, 0u);
  SetupDiDestroyDeviceInfoList(present);
  const HDEVINFO all = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  EXPECT_NE(DeviceWithId(all, kHeadsetAudioId).DevInst, 0u);
  SetupDiDestroyDeviceInfoList(all);
  // Neither a class nor DIGCF_ALLCLASSES is given, so the request is refused. Failure is
  // INVALID_HANDLE_VALUE here, not null.
  EXPECT_EQ(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(SetupApiTest, HidInterfacesListOnlyStartedDevicesWithTheirPaths) {
  GUID hid{};
  ASSERT_TRUE(platform::ParseGuid(L"{4D1E55B2-F16F-11CF-88CB-001111000030}", &hid));
  // Builds a new set on each call, so the call after Unplug sees the machine as it is then and not
  // an earlier list.
  auto headsetPaths = [&] {
    const HDEVINFO set = SetupDiGetClassDevsW(&hid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    std::vector<std::wstring> paths;
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof(data);
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hid, index, &data); ++index) {
      DWORD size = 0;
      // The path has no fixed length, so the first call only asks for the byte count and is
      // expected to fail.
      EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr));
      EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
      std::vector<BYTE> buffer(size);
      auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.data());
      // cbSize is the size of the fixed structure, not of the buffer; the buffer's size goes in as
      // a separate argument.
      detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
      EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, nullptr));
      if (std::wstring(detail->DevicePath).find(L"VID_7A3C&PID_721F") != std::wstring::npos)
        paths.push_back(detail->DevicePath);
    }
    // Shows that the loop ended because the list ran out and not on some other error. It has to be
    // read before the set is destroyed, as a later call may change the last error.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    SetupDiDestroyDeviceInfoList(set);
    return paths;
  };
  const auto paths = headsetPaths();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].rfind(L"\\\\?\\HID#VID_7A3C&PID_721F&MI_03#", 0), 0u) << base::WideToUtf8(paths[0]);
  // The path carries the class GUID in lower case, although the class was asked for in upper case.
  EXPECT_NE(paths[0].find(L"{4d1e55b2-f16f-11cf-88cb-001111000030}"), std::wstring::npos);
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  EXPECT_TRUE(headsetPaths().empty());
}

TEST_F(SetupApiTest, LowerFiltersWriteReadAndDelete) {
  const HDEVINFO set = AllPresent();
  SP_DEVINFO_DATA device = DeviceWithId(set, kHeadsetAudioId);
  const std::wstring filters = std::wstring(L"Other") + L'\0' + L"KvFilt" + L'\0' + L'\0';
  ASSERT_TRUE(SetupDiSetDeviceRegistryPropertyW(set, &device, SPDRP_LOWERFILTERS,
                                                reinterpret_cast<const BYTE*>(filters.data()),
                                                static_cast<DWORD>(filters.size() * sizeof(WCHAR))));
  EXPECT_EQ(LowerFilters(set, device), (std::vector<std::wstring>{L"Other", L"KvFilt"}));
  // The Setup variant finds the filter in second place and ignores case. The Uninstall check below
  // spells the name exactly as stored, so its 0 comes from the position alone.
  EXPECT_EQ(HasLowerFilter(set, &device, L"kvfilt", DevicePassVariant::Setup), 1);
  EXPECT_EQ(HasLowerFilter(set, &device, L"KvFilt", DevicePassVariant::Uninstall),
            0);  // not the first string
  // An odd byte count is no wide string; a property callers may not set is refused.
  EXPECT_FALSE(SetupDiSetDeviceRegistryPropertyW(set, &device, SPDRP_LOWERFILTERS,
                                                 reinterpret_cast<const BYTE*>(filters.data()), 5));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Eight bytes is a whole number of wide characters, so it is the property that is refused here
  // and not the length.
  EXPECT_FALSE(SetupDiSetDeviceRegistryPropertyW(set, &device, SPDRP_CLASSGUID,
                                                 reinterpret_cast<const BYTE*>(filters.data()), 8));
  // A null buffer of size 0 deletes the property, after which LowerFilters gets no data and
  // returns an empty list.
  ASSERT_TRUE(SetupDiSetDeviceRegistryPropertyW(set, &device, SPDRP_LOWERFILTERS, nullptr, 0));
  EXPECT_TRUE(LowerFilters(set, device).empty());
  SetupDiDestroyDeviceInfoList(set);
}

// One restart through the class installer, as the passes make it.
struct RestartCase {
  const char* name;
  DevicePassVariant variant;
  // Makes the test inject the fault under which the device cannot restart at once.
  bool needsReboot;
  // What RestartDevice must return: 1 when the device was restarted, 0 when the machine has to
  // reboot first.
  int result;
};

// SetupApiTest is already a fixture, so the parameter comes from WithParamInterface; TestWithParam
// would bring in testing::Test a second time.
class RestartTest : public SetupApiTest, public testing::WithParamInterface<RestartCase> {};

TEST_P(RestartTest, RestartsTheDeviceOrReportsTheReboot) {
  const RestartCase& c = GetParam();
  // The driver must be installed before the restart, since the filter named in the property is
  // loaded when the device starts.
  InstallFilterDriver();
  const HDEVINFO set = AllPresent();
  SP_DEVINFO_DATA device = DeviceWithId(set, kHeadsetAudioId);
  const std::wstring filters = std::wstring(L"KvFilt") + L'\0' + L'\0';
  ASSERT_TRUE(SetupDiSetDeviceRegistryPropertyW(set, &device, SPDRP_LOWERFILTERS,
                                                reinterpret_cast<const BYTE*>(filters.data()),
                                                static_cast<DWORD>(filters.size() * sizeof(WCHAR))));
  EXPECT_FALSE(FilterPresent());  // lower filters count only from the next start
  if (c.needsReboot) {
    ASSERT_EQ(Fault("restart-needs-reboot"), ERROR_SUCCESS);
  }
  EXPECT_EQ(RestartDevice(set, &device, c.variant), c.result);
  EXPECT_EQ(FilterPresent(), !c.needsReboot);
  // The reboot request is left as a flag on this device within this set, so it has to be read
  // through the same set that RestartDevice was given.
  SP_DEVINSTALL_PARAMS_W params{};
  params.cbSize = sizeof(params);
  ASSERT_TRUE(SetupDiGetDeviceInstallParamsW(set, &device, &params));
  EXPECT_EQ((params.Flags & DI_NEEDREBOOT) != 0, c.needsReboot);
  if (c.needsReboot) {
    ASSERT_EQ(platform::RestartMachine(), ERROR_SUCCESS);  // the machine's restart starts it
    EXPECT_TRUE(FilterPresent());
  }
  SetupDiDestroyDeviceInfoList(set);
}

// Crosses both variants with and without the fault; the two variants must agree on the result. The
// lambda puts each case's name into the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, RestartTest,
                         testing::Values(RestartCase{"Setup", DevicePassVariant::Setup, false, 1},
                                         RestartCase{"Uninstall", DevicePassVariant::Uninstall, false, 1},
                                         RestartCase{"SetupNeedsReboot", DevicePassVariant::Setup, true, 0},
                                         RestartCase{"UninstallNeedsReboot", DevicePassVariant::Uninstall,
                                                     true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupApiTest, RestartOfAnUnpluggedDeviceFailsAtTheDisable) {
  // Built while the headset is still plugged in; the device stays in the set after Unplug, which
  // lets the restart be tried on it.
  const HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  SP_DEVINFO_DATA device = DeviceWithId(set, kHeadsetAudioId);
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  // The number tells which step failed: 2 when the class installer refuses the disable, 1 below
  // when the device is not in the set. RestartDevice turns such a failure into a plain 0.
  EXPECT_EQ(RestartDeviceSteps(set, &device), 2);  // the class installer refuses a device that is gone
  EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_DEVINST);
  EXPECT_EQ(RestartDevice(set, &device, DevicePassVariant::Uninstall), 0);
  SP_DEVINFO_DATA stranger = device;
  // Only the instance number differs from the real device, so that is what the set must check.
  stranger.DevInst = 0xFFFF;
  EXPECT_EQ(RestartDeviceSteps(set, &stranger), 1);  // not a device of this set
  SetupDiDestroyDeviceInfoList(set);
}

TEST_F(SetupApiTest, GloballyDisabledDeviceStaysStoppedUntilEnabledGlobally) {
  const HDEVINFO set = AllPresent();
  SP_DEVINFO_DATA device = DeviceWithId(set, kHeadsetAudioId);
  // Makes a change in the two steps the API asks for: store the parameters on the device, then run
  // the class installer, which reads them. If storing fails, the installer is not called.
  auto change = [&](DWORD state, DWORD scope) {
    // The header's cbSize covers the header alone, while the size of the whole structure is passed
    // with the call. The function code in it must match the one given to
    // SetupDiCallClassInstaller.
    SP_PROPCHANGE_PARAMS params{{sizeof(SP_CLASSINSTALL_HEADER), DIF_PROPERTYCHANGE}, state, scope, 0};
    return SetupDiSetClassInstallParamsW(set, &device, &params.ClassInstallHeader, sizeof(params)) &&
           SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, set, &device);
  };
  auto started = [] { return NodeState("USB\\VID_7A3C&PID_721F&MI_00") == "started"; };
  ASSERT_TRUE(change(DICS_DISABLE, DICS_FLAG_GLOBAL));
  EXPECT_FALSE(started());
  // The call succeeds, but enabling for one configuration does not lift a global disable, so the
  // device stays stopped until the global enable.
  ASSERT_TRUE(change(DICS_ENABLE, DICS_FLAG_CONFIGSPECIFIC));
  EXPECT_FALSE(started());
  ASSERT_TRUE(change(DICS_ENABLE, DICS_FLAG_GLOBAL));
  EXPECT_TRUE(started());
  // Without parameters the class installer has nothing to do.
  SP_DEVINFO_DATA other = device;
  // The changes above left their parameters on this device; null with size 0 clears them. `other`
  // has the same DevInst and so means the same device.
  ASSERT_TRUE(SetupDiSetClassInstallParamsW(set, &other, nullptr, 0));
  EXPECT_FALSE(SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, set, &other));
  EXPECT_EQ(GetLastError(), ERROR_NO_CLASSINSTALL_PARAMS);
  SetupDiDestroyDeviceInfoList(set);
}

}  // namespace
}  // namespace test
