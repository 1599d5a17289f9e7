// The device passes of setup, uninstall and Tunehost against the machine's
// device tree: finding the headset, stripping KvFilt, restarting.
#include "common/device_passes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tests/devices/device_fixture.h"
#include "tests/devices/device_group.h"

namespace test {
namespace {

// The length of `USB\VID_7A3C&PID_721F&REV_0100&MI_00`, the headset's audio function. The passes
// that take a length instead of a pattern skip hardware IDs of any other length.
constexpr size_t kPatternLength = 36;

// The lower filters of the headset's audio function, read through a fresh set.
std::vector<std::wstring> HeadsetLowerFilters() {
  std::vector<std::wstring> names;
  // Without DIGCF_PRESENT the set also holds unplugged devices, which the removal tests need
  // because they read the list after `Unplug`.
  const HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  SP_DEVINFO_DATA device{sizeof(SP_DEVINFO_DATA), {}, 0, 0};
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    DWORD type = 0;
    const auto ids = GetDeviceRegistryPropertyAlloc(set, &device, SPDRP_HARDWAREID, &type);
    // The property holds several strings, each ended by a null. Building a wstring from the
    // pointer stops at the first null, so only the first hardware ID is compared.
    if (!ids ||
        std::wstring(reinterpret_cast<const WCHAR*>(ids.get())) != L"USB\\VID_7A3C&PID_721F&REV_0100&MI_00")
      continue;
    const auto filters = GetDeviceRegistryPropertyAlloc(set, &device, SPDRP_LOWERFILTERS, &type);
    // Each step skips a name and its null, and the empty string after the last name ends the walk.
    // A device without the property gives an empty result, the same as an empty list.
    for (auto* name = filters ? reinterpret_cast<const WCHAR*>(filters.get()) : L""; *name;
         name += std::wcslen(name) + 1)
      names.emplace_back(name);
  }
  SetupDiDestroyDeviceInfoList(set);
  return names;
}

// Finds the headset by the start of its instance ID, not by its hardware ID, because the hardware
// ID may be the very property being replaced. `multiString` must bring its own closing nulls, as
// its size is passed on in bytes just as it is.
void SetHeadsetProperty(DWORD property, const std::wstring& multiString) {
  const HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  SP_DEVINFO_DATA device{sizeof(SP_DEVINFO_DATA), {}, 0, 0};
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    WCHAR instance[256] = {};
    SetupDiGetDeviceInstanceIdW(set, &device, instance, 256, nullptr);
    if (std::wstring(instance).rfind(L"USB\\VID_7A3C&PID_721F&MI_00\\", 0) != 0) continue;
    EXPECT_TRUE(SetupDiSetDeviceRegistryPropertyW(set, &device, property,
                                                  reinterpret_cast<const BYTE*>(multiString.data()),
                                                  static_cast<DWORD>(multiString.size() * sizeof(WCHAR))));
  }
  SetupDiDestroyDeviceInfoList(set);
}

// A verified group of signed entries for `ids`.
std::unique_ptr<CDeviceIdMgr> Group(std::initializer_list<std::string> ids) {
  auto group = std::make_unique<CDeviceIdMgr>();
  for (const auto& id : ids) group->AddRawEntry(WideEntry(id));
  group->VerifyEntries();
  return group;
}

// Builds the form SetupAPI expects for a list: `A` and `B` become A, null, B, null, null. The
// nulls are added by hand because appending a C string leaves its terminator out.
std::wstring Multi(std::initializer_list<const wchar_t*> names) {
  std::wstring text;
  for (const wchar_t* name : names) text += std::wstring(name) + L'\0';
  return text + L'\0';
}

using DevicePassTest = DeviceTest;

TEST_F(DevicePassTest, FindsThePresentHeadsetByGroupAndLength) {
  const auto group = Group({kUsbAudioId});
  std::wstring id;
  EXPECT_EQ(FindMatchingDevice(kAudioDeviceClass, kDeviceHardwareIdPattern, *group, &id), 1);
  EXPECT_EQ(id, L"USB\\VID_7A3C&PID_721F&REV_0100&MI_00");
  // The webcam's first ID has the same length but another vendor; the group decides.
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  // Cleared so that the ID found by the first search can't be mistaken for a result of the second.
  id.clear();
  EXPECT_EQ(FindMatchingDevice(kAudioDeviceClass, kDeviceHardwareIdPattern, *group, &id), 0);
  EXPECT_TRUE(id.empty());
}

TEST_F(DevicePassTest, LengthPreFilterSkipsAnIdTheGroupWouldAccept) {
  const std::string longer = "USB\\VID_7A3C&PID_721F&REV_0100&MI_000";
  SetHeadsetProperty(SPDRP_HARDWAREID, Multi({L"USB\\VID_7A3C&PID_721F&REV_0100&MI_000"}));
  const auto group = Group({kUsbAudioId, longer});
  // Shows that the group does accept the longer ID. With 37 characters against the pattern's 36,
  // only the length can then explain why nothing is found.
  ASSERT_TRUE(group->IsSupportedId(base::Utf8ToWide(longer)));
  std::wstring id;
  EXPECT_EQ(FindMatchingDevice(kAudioDeviceClass, kDeviceHardwareIdPattern, *group, &id), 0);
}

// One rewrite of the lower-filter list by RemoveDeviceFilter.
struct RemovalCase {
  // Becomes the ending of the test's name, so it must be unique and made of letters and digits
  // only.
  const char* name;
  DevicePassVariant variant;
  std::vector<const wchar_t*> before;
  std::vector<std::wstring> after;
};

class RemovalTest : public DeviceTest, public testing::WithParamInterface<RemovalCase> {};

// The list has to be written before the headset is unplugged, and is then read back from the
// absent device. The pass returns 0 in every case, also when it leaves the list alone, so the list
// itself is what tells the cases apart.
TEST_P(RemovalTest, RewritesTheLowerFilters) {
  const RemovalCase& c = GetParam();
  std::wstring before;
  for (const wchar_t* name : c.before) before += std::wstring(name) + L'\0';
  SetHeadsetProperty(SPDRP_LOWERFILTERS, before + L'\0');
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);  // phantoms are visited too
  EXPECT_EQ(
      RemoveDeviceFilter(kAudioDeviceClass, kPatternLength, *Group({kUsbAudioId}), L"KvFilt", c.variant), 0);
  EXPECT_EQ(HeadsetLowerFilters(), c.after);
}

// Setup looks at every name, ignoring case, and takes out only the matching ones: First, kvfilt,
// Last becomes First, Last. Uninstall looks at the first name alone: if it matches, the whole list
// goes, with Other in it, and if it doesn't, a KvFilt further back stays.
INSTANTIATE_TEST_SUITE_P(
    Variants, RemovalTest,
    testing::Values(
        RemovalCase{"SetupKeepsOthers",
                    DevicePassVariant::Setup,
                    {L"First", L"kvfilt", L"Last"},
                    {L"First", L"Last"}},
        RemovalCase{"SetupDeletesWhenEmpty", DevicePassVariant::Setup, {L"KvFilt", L"KVFILT"}, {}},
        RemovalCase{"SetupWithoutFilterUntouched", DevicePassVariant::Setup, {L"Other"}, {L"Other"}},
        RemovalCase{"UninstallDeletesAll", DevicePassVariant::Uninstall, {L"KvFilt", L"Other"}, {}},
        RemovalCase{"UninstallLooksOnlyFirst",
                    DevicePassVariant::Uninstall,
                    {L"Other", L"KvFilt"},
                    {L"Other", L"KvFilt"}}),
    [](const auto& info) { return std::string(info.param.name); });

class FilterLifecycleTest : public DeviceTest, public testing::WithParamInterface<DevicePassVariant> {};

// The driver and the group must be in place before Tunehost starts, since that is when it attaches
// the filter. `StartTunehost` returns only once the service reports running, so the filter can be
// checked straight away.
TEST_P(FilterLifecycleTest, TunehostAttachesAndCleanupRemoves) {
  InstallFilterDriver();
  InstallGroup();
  EXPECT_FALSE(FilterPresent());
  StartTunehost();
  EXPECT_TRUE(FilterPresent()) << LogText();
  EXPECT_EQ(HeadsetLowerFilters(), std::vector<std::wstring>{L"KvFilt"});
  EXPECT_NE(Dump().find("filter KvFilt loaded \\\\.\\Class#UsbAudioExtension&7A3C&721F"), std::string::npos);
  FilterCleanupAndRestart(kAudioDeviceClass, kPatternLength, *Group({kUsbAudioId}), L"KvFilt", GetParam());
  EXPECT_FALSE(FilterPresent());
  EXPECT_TRUE(HeadsetLowerFilters().empty());
  // The cleanup restarts the device, and the audio function must come out of that running, not
  // left stopped.
  EXPECT_EQ(NodeState("USB\\VID_7A3C&PID_721F&MI_00"), "started");
}

INSTANTIATE_TEST_SUITE_P(Variants, FilterLifecycleTest,
                         testing::Values(DevicePassVariant::Setup, DevicePassVariant::Uninstall));

// Goes through the ways a load can fail with the name already in the lower filters: neither key
// nor image, then the key without the image, and last both. A restart comes before each later
// check because the driver is loaded when the device starts.
TEST_F(DevicePassTest, FilterNeedsItsServiceKeyAndImage) {
  InstallGroup();
  StartTunehost();  // names KvFilt in the lower filters, but the driver is not installed
  EXPECT_EQ(HeadsetLowerFilters(), std::vector<std::wstring>{L"KvFilt"});
  EXPECT_FALSE(FilterPresent());
  InstallFilterDriver();
  // `InstallFilterDriver` has just made both parts, so deleting the image leaves the service key
  // on its own.
  std::filesystem::remove(machine_.DriveC() / "Windows/System32/drivers/KvFilt.sys");
  EXPECT_EQ(RestartMatchingDevices(kAudioDeviceClass, kPatternLength, *Group({kUsbAudioId})), 0);
  EXPECT_FALSE(FilterPresent());
  InstallFilterDriver();
  EXPECT_EQ(RestartMatchingDevices(kAudioDeviceClass, kPatternLength, *Group({kUsbAudioId})), 0);
  EXPECT_TRUE(FilterPresent());
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);  // the device object goes with the device
  EXPECT_FALSE(FilterPresent());
}

}  // namespace
}  // namespace test
