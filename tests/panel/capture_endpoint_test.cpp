// Finding the device's own microphone among the machine's capture endpoints.
#include "panel/core/capture_endpoint.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/audio/audio_machine.h"
#include "tests/support/run_tool.h"

namespace {

// Gives "" when the property store cannot be opened or the value is not a wide string.
std::wstring FriendlyName(IMMDevice* device) {
  IPropertyStore* store = nullptr;
  if (FAILED(device->OpenPropertyStore(STGM_READ, &store))) return L"";
  PROPVARIANT value;
  // Starts the value as VT_EMPTY, so a GetValue that stores nothing ends in "" at the type check.
  PropVariantInit(&value);
  store->GetValue(PKEY_Device_FriendlyName, &value);
  // The text is copied here because PropVariantClear frees the string that pwszVal points to.
  std::wstring name = value.vt == VT_LPWSTR ? value.pwszVal : L"";
  PropVariantClear(&value);
  store->Release();
  return name;
}

// The friendly name of what FindCaptureEndpoint returns for the headset; "" for none.
std::wstring HeadsetEndpoint() {
  IMMDevice* endpoint = panel::FindCaptureEndpoint(0x7A3C, 0x721F);
  if (!endpoint) return L"";
  std::wstring name = FriendlyName(endpoint);
  // The reference returned by the search is released here, once the name has been read.
  endpoint->Release();
  return name;
}

// One row of the table: the devices are plugged in the order listed, and an empty expected name
// means that no endpoint may be found.
struct Plugging {
  const char* name;
  std::vector<kvdaemon::CaptureDeviceInfo> devices;
  std::wstring expected;
};

class CaptureEndpointTest : public testing::TestWithParam<Plugging> {
 protected:
  // Built anew for each row, so no device stays plugged from the row before.
  test::AudioMachine machine_;
};

TEST_P(CaptureEndpointTest, ReturnsTheEndpointNamedAfterTheDevicesOwnCaptureDevice) {
  for (const auto& device : GetParam().devices) machine_.Plug(device);
  EXPECT_EQ(HeadsetEndpoint(), GetParam().expected);
}

kvdaemon::CaptureDeviceInfo LowerCasePathHeadset() {
  auto headset = test::Headset();
  // The IDs stand here as vid_7a3c and pid_721f, so the row passes only if the match ignores case.
  headset.interfacePath = "\\\\?\\usb#vid_7a3c&pid_721f&mi_00#7&2b5c1d0a&0&0000#{65e8773d}\\global";
  return headset;
}

// Another make whose product id equals the headset's vendor id: the prefix, not a search, decides.
kvdaemon::CaptureDeviceInfo LookAlike() {
  return {"USB\\VID_1111&PID_7A3C\\1",
          "Look Alike",
          "\\\\?\\USB#VID_1111&PID_7A3C#1#{65e8773d}\\global",
          0x1111,
          0x7A3C,
          ""};
}

// The first two rows hold the same devices in opposite order, so taking simply the first or the
// last endpoint would fail one of them.
INSTANTIATE_TEST_SUITE_P(
    Microphones, CaptureEndpointTest,
    testing::Values(
        Plugging{"HeadsetThenWebcam", {test::Headset(), test::Webcam()}, L"Microphone (KVN 72xx Headset)"},
        Plugging{"WebcamThenHeadset", {test::Webcam(), test::Headset()}, L"Microphone (KVN 72xx Headset)"},
        Plugging{"WebcamOnly", {test::Webcam()}, L""}, Plugging{"NoMicrophone", {}, L""},
        Plugging{"PathInLowerCase", {LowerCasePathHeadset()}, L"Microphone (KVN 72xx Headset)"},
        Plugging{"LookAlikeOnly", {LookAlike(), test::Webcam()}, L""}),
    [](const auto& info) { return std::string(info.param.name); });

// The webcam stays plugged, so the empty result comes from the headset's absence and not from a
// machine without microphones. Its description is still found by its own IDs, which shows that the
// failed lookup concerns the headset alone.
TEST(CaptureEndpointUnplugTest, AnUnpluggedHeadsetHasNoEndpoint) {
  test::AudioMachine machine;
  machine.Plug(test::Webcam());
  machine.Plug(test::Headset());
  machine.Unplug(test::Headset());
  EXPECT_EQ(HeadsetEndpoint(), L"");
  std::wstring description;
  EXPECT_FALSE(panel::FindCaptureDeviceDescription(0x7A3C, 0x721F, &description));
  EXPECT_TRUE(panel::FindCaptureDeviceDescription(0x046D, 0x0825, &description));
  EXPECT_EQ(description, L"HD Webcam C270");
}

// The same on a real kvmachined, whose device tree has the webcam and gets
// the headset from `kvmachine plug`.
TEST(CaptureEndpointPlugTest, FindsThePluggedHeadsetBesideTheWebcam) {
  // Set before the machine is created, so that processes started for it can inherit the value.
  setenv("KV_MACHINED_IDLE_MS", "200", 1);
  test::TestMachine machine(test::AudioSpec("win7-x64-sp1", 0.01));
  // With the webcam alone nothing is found, so the name expected below can only come from the plug
  // command.
  EXPECT_EQ(HeadsetEndpoint(), L"");
  const auto plugged = test::RunKvmachineOn(machine.Root(), {"plug"});
  ASSERT_EQ(plugged.exitCode, 0) << plugged.err;
  EXPECT_EQ(HeadsetEndpoint(), L"Microphone (USB Audio Device)");
  platform::daemon::Disconnect();
}

}  // namespace
