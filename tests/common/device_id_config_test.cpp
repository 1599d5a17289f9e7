// Reading device-ID groups from AudioConfig.cfg.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/device_id_key.h"
#include "common/device_id_mgr.h"
#include "tests/common/device_id_entries.h"
#include "tests/common/ini_test_files.h"

namespace {

using test::Entry;
using test::kHidId;
using test::kUsbAudioId;
using Names = std::vector<std::wstring>;

const std::string kPid7201 = "USB\\VID_7A3C&PID_7201&REV_0100&MI_00";

Names VerifiedNames(const CDeviceIdMgr& group) {
  Names names;
  for (const auto& [name, code] : group.VerifiedEntries()) names.push_back(name);
  return names;
}

class DeviceIdConfig : public ::testing::Test {
 protected:
  std::wstring Write(const std::string& bytes) {
    return test::WriteIniFile(machine_, "AudioConfig.cfg", bytes);
  }

  test::TestMachine machine_{"win10-x64"};
  CDeviceIdMgr group_;
};

struct ConfigCase {
  const char* name;
  std::string text;
  int result;
  std::vector<std::string> verified;
};

void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

class ConfigResults : public DeviceIdConfig, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigResults, ReadFromConfig) {
  EXPECT_EQ(group_.ReadFromConfig(Write(GetParam().text), kUsbDeviceIdSection), GetParam().result);
  Names expected;
  for (const std::string& id : GetParam().verified) expected.push_back(base::Utf8ToWide(id));
  EXPECT_EQ(VerifiedNames(group_), expected);
}

INSTANTIATE_TEST_SUITE_P(
    DeviceId, ConfigResults,
    ::testing::Values(
        ConfigCase{"Verified",
                   "[USB_VID_PID]\r\n2=" + Entry(kPid7201) + "\r\n1=" + Entry(kUsbAudioId) + "\r\n",
                   0,
                   {kPid7201, kUsbAudioId}},  // in name order
        ConfigCase{"NoSection", "[usb_vid_pid]\r\n1=" + Entry(kUsbAudioId) + "\r\n", 2, {}},
        ConfigCase{"NoKeys",
                   "[USB_VID_PID]\r\n; nothing\r\njust text\r\n[HID_VID_PID]\r\n1=" + Entry(kHidId),
                   3,
                   {}},
        ConfigCase{
            "Malformed",
            "[USB_VID_PID]\r\n1=" + Entry(kUsbAudioId) + "\r\n2=" + kHidId + ", \r\n3=" + Entry(kPid7201),
            4,
            {kUsbAudioId}},
        ConfigCase{"NoCommas", "[USB_VID_PID]\r\n1=" + kUsbAudioId + "\r\n2=text\r\n", 0, {}},
        // The key names carry nothing: entries under a repeated key all count.
        ConfigCase{"RepeatedKeys",
                   "[USB_VID_PID]\r\nID=" + Entry(kUsbAudioId) + "\r\nID=" + Entry(kPid7201),
                   0,
                   {kPid7201, kUsbAudioId}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceIdConfig, Utf16ConfigReads) {
  const std::string text = "[HID_VID_PID]\r\n1=" + Entry(kHidId) + "\r\n";
  const std::wstring path = Write(test::EncodeIniText(base::Utf8ToWide(text), IniEncoding::Utf16Le));
  EXPECT_EQ(group_.ReadFromConfig(path, kHidDeviceIdSection), 0);
  EXPECT_EQ(VerifiedNames(group_), Names{base::Utf8ToWide(kHidId)});
}

TEST_F(DeviceIdConfig, UnreadableFileKeepsTheGroup) {
  ASSERT_EQ(group_.ReadFromConfig(Write("[USB_VID_PID]\r\n1=" + Entry(kUsbAudioId)), kUsbDeviceIdSection), 0);
  EXPECT_EQ(group_.ReadFromConfig(L"C:\\missing\\AudioConfig.cfg", kUsbDeviceIdSection), 1);
  EXPECT_EQ(group_.ReadFromConfig(Write("\xEF\xBB\xBF[USB_VID_PID]\r\n1=\xFF"), kUsbDeviceIdSection), 1);
  EXPECT_TRUE(group_.IsSupportedId(base::Utf8ToWide(kPid7201)));
}

TEST_F(DeviceIdConfig, PackageFixtureVerifies) {
  if (std::string(kDeviceIdKeyHex) != "7B65781B33B11F54") {
    GTEST_SKIP() << "tests/fixtures/AudioConfig.cfg is signed with the default KV_DEVICE_ID_KEY";
  }
  const std::wstring path =
      Write(test::ReadHostFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/AudioConfig.cfg"));

  ASSERT_EQ(group_.ReadFromConfig(path, kUsbDeviceIdSection), 0);
  EXPECT_TRUE(group_.IsSupportedId(base::Utf8ToWide(kPid7201)));
  CDeviceIdMgr hid;
  ASSERT_EQ(hid.ReadFromConfig(path, kHidDeviceIdSection), 0);
  EXPECT_EQ(hid.VerifiedEntries().size(), 2u);
  EXPECT_TRUE(hid.IsSupportedId(L"USB\\VID_7A3C&PID_7201&REV_0100&MI_03"));
}

}  // namespace
