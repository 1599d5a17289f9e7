// The microphones the device tree plugs with `kvmachine plug`, on a real
// kvmachined, and their levels outliving the daemon's idle exit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "base/text.h"
#include "platform/audio.h"
#include "platform/daemon/client.h"
#include "platform/mmdevice.h"
#include "tests/audio/audio_machine.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_machine.h"

namespace {

// Here the client functions of this process and the `kvmachine` tool both work on one machine
// root, so what one changes the other must see, even after the daemon has ended in between.
class PluggedTest : public testing::Test {
 protected:
  // A short idle limit lets the daemon leave well within the time DaemonEnded waits. The
  // environment is inherited by the processes this one starts.
  PluggedTest() : machine_(test::AudioSpec("win7-x64-sp1", 0.01)) { setenv("KV_MACHINED_IDLE_MS", "200", 1); }
  // Runs before `machine_` is destroyed, so the connection is dropped while the machine's root is
  // still there.
  ~PluggedTest() override { platform::daemon::Disconnect(); }
  test::ToolResult Kvmachine(const std::vector<std::string>& args) {
    return test::RunKvmachineOn(machine_.Root(), args);
  }
  // The default capture endpoint's volume interface; nullptr without one.
  IAudioEndpointVolume* DefaultVolume() {
    // All three start as null, and the chain stops at the first failure, so the releases below and
    // the returned pointer are right however far it got.
    IMMDeviceEnumerator* enumerator = nullptr;
    IMMDevice* device = nullptr;
    IAudioEndpointVolume* volume = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                                   reinterpret_cast<void**>(&enumerator))) &&
        SUCCEEDED(enumerator->GetDefaultAudioEndpoint(eCapture, eConsole, &device)))
      device->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&volume));
    // The volume interface holds its own reference, so the device and the enumerator can go now.
    // The caller has to release the volume.
    if (device) device->Release();
    if (enumerator) enumerator->Release();
    return volume;
  }
  // Lets the daemon end: drops our connections and waits for its socket to go.
  bool DaemonEnded() {
    platform::daemon::Disconnect();
    const auto socket = machine_.Root() / "run" / "kvmachined.sock";
    // At most 500 waits of 10 ms, about five seconds.
    for (int i = 0; i < 500 && std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Looks again, so a daemon that outlasted the wait gives false.
    return !std::filesystem::exists(socket);
  }

  test::TestMachine machine_;
};

TEST_F(PluggedTest, PlugAndUnplugBringTheHeadsetsMicrophoneAndTakeItAway) {
  // Enumerates afresh on each call, so every comparison sees the devices of that moment.
  auto names = [] {
    std::vector<std::wstring> out;
    for (const auto& device : platform::EnumerateSoundCaptureDevices()) out.push_back(device.description);
    return out;
  };
  // This machine has the standard devices only: the webcam's microphone.
  ASSERT_EQ(names(), std::vector<std::wstring>{L"HD Webcam Microphone"})
      << platform::daemon::LastDaemonError();
  const auto result = Kvmachine({"plug"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"HD Webcam Microphone", L"USB Audio Device"}));
  // WAVE_MAPPER stands for the default device. The enumeration above lists the headset last, so
  // the default is not simply the first entry.
  WAVEINCAPSW caps{};
  ASSERT_EQ(waveInGetDevCapsW(WAVE_MAPPER, &caps, sizeof(caps)), MMSYSERR_NOERROR);
  EXPECT_EQ(std::wstring(caps.szPname), L"USB Audio Device");  // the one plugged last is the default
  EXPECT_EQ(Kvmachine({"unplug"}).exitCode, 0);
  EXPECT_EQ(names(), std::vector<std::wstring>{L"HD Webcam Microphone"});
}

TEST_F(PluggedTest, LevelsSurviveTheDaemonsIdleExitAndShowInTheDump) {
  ASSERT_EQ(Kvmachine({"plug"}).exitCode, 0);
  IAudioEndpointVolume* volume = DefaultVolume();
  ASSERT_NE(volume, nullptr);
  ASSERT_EQ(volume->SetMasterVolumeLevelScalar(0.3f, nullptr), S_OK);
  ASSERT_EQ(volume->SetMute(TRUE, nullptr), S_OK);
  // Balances the reference DefaultVolume handed out; the second interface below is a new one and
  // gets its own release.
  volume->Release();
  ASSERT_TRUE(DaemonEnded());

  volume = DefaultVolume();  // a new daemon
  ASSERT_NE(volume, nullptr);
  // The starting values differ from the expected ones, so a call that wrote nothing could not
  // pass.
  float level = 0;
  BOOL mute = FALSE;
  EXPECT_EQ(volume->GetMasterVolumeLevelScalar(&level), S_OK);
  EXPECT_FLOAT_EQ(level, 0.3f);
  EXPECT_EQ(volume->GetMute(&mute), S_OK);
  EXPECT_TRUE(mute);
  volume->Release();
  const auto dump = Kvmachine({"device", "dump"});
  EXPECT_NE(dump.out.find("microphone \"Microphone (USB Audio Device)\" {"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("volume 30% mute on agc off listen off"), std::string::npos) << dump.out;

  // The panel's listen-to-this-device switch, written where Windows keeps it, shows too.
  const auto endpoints = platform::EnumerateSoundCaptureDevices();
  // back() on an empty vector is undefined, so this has to stop the test first.
  ASSERT_FALSE(endpoints.empty());
  // The module string is the endpoint's id, "{0.0.1.00000000}." followed by the GUID in braces.
  // Cutting off the 17 characters of the prefix leaves the name of the registry key. The headset
  // was plugged last, so its entry is the last one.
  const std::string guid =
      base::WideToUtf8(endpoints.back().module.substr(std::wstring(L"{0.0.1.00000000}.").size()));
  // /f overwrites without asking, which a tool run without a user needs, and /reg:64 names the
  // 64-bit view of the registry.
  const auto added =
      Kvmachine({"reg", "add",
                 "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Capture\\" + guid +
                     "\\Properties",
                 "/v", "{24dbb0fc-9311-4b3d-9cf0-18ff155639d4},1", "/t", "REG_BINARY", "/d",
                 "0B00000001000000FFFF000000000000", "/f", "/reg:64"});
  ASSERT_EQ(added.exitCode, 0) << added.err;
  // The same dump line ended in "listen off" before the value was written, so the change comes
  // from the registry alone.
  EXPECT_NE(Kvmachine({"device", "dump"}).out.find("agc off listen on"), std::string::npos);
}

}  // namespace
