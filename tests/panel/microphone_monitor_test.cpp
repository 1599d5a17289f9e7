// Monitor in each of the package's modes: the chip's monitor registers
// (through the SDK), Windows' listen-to-this-device values of the headset's
// microphones, and the software loop-back with its recording file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "panel/sound/listen_to_device.h"
#include "panel/sound/mic_loop_back.h"
#include "panel/sound/mic_monitor.h"
#include "panel/sound/microphone.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "tests/panel/sound_page_fixture.h"

namespace {

// Windows gives each recording endpoint a subkey here, and the values these tests look at sit in
// that endpoint's Properties subkey.
constexpr wchar_t kCaptureKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Capture";
constexpr wchar_t kListen1[] = L"{24dbb0fc-9311-4b3d-9cf0-18ff155639d4},1";
constexpr wchar_t kListen4[] = L"{24dbb0fc-9311-4b3d-9cf0-18ff155639d4},4";

// The 16 bytes expected in a listen value. Only bytes 8 and 9 follow the switch: FF FF for on, 00
// 00 for off. Tests compare the whole vector, so a value of another length or with another header
// fails too.
std::vector<BYTE> ListenBytes(bool on) {
  const BYTE flag = on ? 0xFF : 0;
  return {0x0B, 0, 0, 0, 1, 0, 0, 0, flag, flag, 0, 0, 0, 0, 0, 0};
}

class MicMonitorTest : public test::SoundPageTest {
 protected:
  // Both registers get values that Set never writes in these cases, so an untouched register can
  // be told from a written one. The device command reads its numbers as hex: "11" comes back in
  // the dump as 0x11.
  void SeedMonitorRegisters() {
    Device({"set-register", "200", "11"});
    Device({"set-register", "230", "22"});
  }
  // Returns the whole dump line, address included, which is why expected values are built with the
  // "register 0x0200 = " prefix. With no such line in the dump the result is empty.
  std::string Register(const char* address) { return DumpLine(std::string("register ") + address); }
  // Reads the machine's own view of the headset's microphone rather than the registry, so it shows
  // the effect of the written values.
  bool Listening() { return HeadsetMicrophone().find("listen on") != std::string::npos; }
};

struct MonitorCase {
  int mode;
  bool on;
  // Register values as the dump prints them. 0x11 and 0x22 are the seeds and mean that the call
  // left the chip alone.
  const char* register200;
  const char* register230;
  // What is expected after the call. False can only come from the call itself; true may mean kept
  // or set again.
  bool listening;  // listening was on before the call
};

class MonitorModeTest : public MicMonitorTest, public testing::WithParamInterface<MonitorCase> {};

TEST_P(MonitorModeTest, SetsTheChipAndTheListenSettingAsTheModeSays) {
  const MonitorCase& c = GetParam();
  SeedMonitorRegisters();
  // Starting with listening on makes the rows that expect it off meaningful. Turning it on from
  // the initial state is left to ModeOneOnTurnsWindowsListeningOn.
  panel::SetListenToDevice(true, 0x7A3C, 0x721F);
  panel::MicMonitor(c.mode).Set(c.on, 0x7A3C, 0x721F);
  EXPECT_EQ(Register("0x0200"), std::string("register 0x0200 = ") + c.register200);
  EXPECT_EQ(Register("0x0230"), std::string("register 0x0230 = ") + c.register230);
  EXPECT_EQ(Listening(), c.listening) << HeadsetMicrophone();
}

// On writes 0x04 and 0x20 in modes 0, 1 and 3. Off, where it reaches the chip, keeps 0x04 in the
// first register and clears only the second.
INSTANTIATE_TEST_SUITE_P(
    Modes, MonitorModeTest,
    testing::Values(MonitorCase{1, true, "0x04", "0x20", true},
                    MonitorCase{1, false, "0x11", "0x22", false},  // the chip is left alone
                    MonitorCase{3, true, "0x04", "0x20", true},    //
                    MonitorCase{3, false, "0x04", "0x00", false},  //
                    MonitorCase{0, true, "0x04", "0x20", true},    //
                    MonitorCase{7, false, "0x04", "0x00", true},   // listening is left on
                    MonitorCase{2, true, "0x11", "0x22", true}),   // the loop-back: no chip, no listen
    [](const auto& info) {
      // GoogleTest needs unique names here. Mode 1 and mode 3 each appear twice, so the switch is
      // part of the name: Mode1On, Mode1Off.
      return "Mode" + std::to_string(info.param.mode) + (info.param.on ? "On" : "Off");
    });

TEST_F(MicMonitorTest, ModeOneOnTurnsWindowsListeningOn) {
  panel::MicMonitor(1).Set(true, 0x7A3C, 0x721F);
  EXPECT_TRUE(Listening()) << HeadsetMicrophone();
}

// Endpoint keys beside the headset's own, with the device strings Windows
// would keep; which of them get the listen values.
class ListenToDeviceTest : public MicMonitorTest {
 protected:
  static std::wstring Properties(const std::wstring& endpoint) {
    return std::wstring(kCaptureKey) + L"\\" + endpoint + L"\\Properties";
  }
  // The ASSERT macros need a function returning void. A failure leaves only this helper, and the
  // calling test carries on.
  static void AddEndpoint(const std::wstring& endpoint, const std::wstring& device) {
    HKEY key = nullptr;
    // Creates the missing parent keys as well. The 64-bit view is named explicitly, here and in
    // Value, so that writing and reading meet the same keys whatever the test's own bitness.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Properties(endpoint).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // A REG_SZ size is in bytes and includes the terminating null, hence size + 1 times the
    // character size.
    ASSERT_EQ(RegSetValueExW(key, L"{233164c8-1b2c-4c7d-bc68-b671687a2567},1", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(device.c_str()),
                             static_cast<DWORD>((device.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // The value's bytes; empty when it is absent.
  static std::vector<BYTE> Value(const std::wstring& endpoint, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Properties(endpoint).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                      &key) != ERROR_SUCCESS)
      return {};
    // Ample for a 16-byte listen value. A value longer than 64 bytes makes the query fail and is
    // reported as empty.
    std::vector<BYTE> bytes(64);
    DWORD size = static_cast<DWORD>(bytes.size());
    DWORD type = 0;
    // A failed query can still store the needed length in size, so it is reset; otherwise the
    // resize below would return zero bytes that look like a value.
    if (RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS) size = 0;
    RegCloseKey(key);
    bytes.resize(size);
    return bytes;
  }
};

// Only an endpoint whose device path carries both ids in the expected form is written. The
// upper-case one has the same ids but differs in letter case and interface number, and is passed
// over.
TEST_F(ListenToDeviceTest, WritesEveryEndpointOfTheDeviceAndNoOther) {
  const std::wstring second = L"{0.0.1.00000000}.{aaaaaaaa-0000-0000-0000-000000000001}";
  const std::wstring upperCase = L"{0.0.1.00000000}.{aaaaaaaa-0000-0000-0000-000000000002}";
  const std::wstring otherMake = L"{0.0.1.00000000}.{aaaaaaaa-0000-0000-0000-000000000003}";
  const std::wstring vendorFirst = L"{0.0.1.00000000}.{aaaaaaaa-0000-0000-0000-000000000004}";
  AddEndpoint(second, L"{2}.\\\\?\\usb#vid_7a3c&pid_721f&mi_02#8&1&0&0002");
  AddEndpoint(upperCase, L"{2}.\\\\?\\USB#VID_7A3C&PID_721F&MI_00#8&2&0&0000");
  AddEndpoint(otherMake, L"{2}.\\\\?\\usb#vid_046d&pid_0825&mi_02#6&1f3a9c2&0&0002");
  // The vendor id stands in front of the device path, while the path itself says vid_0000. A
  // search for the id anywhere in the string would wrongly take this endpoint.
  AddEndpoint(vendorFirst, L"7a3c.\\\\?\\usb#vid_0000&pid_721f");

  panel::SetListenToDevice(true, 0x7A3C, 0x721F);
  EXPECT_TRUE(Listening()) << "the headset's own microphone: " << HeadsetMicrophone();
  EXPECT_EQ(Value(second, kListen1), ListenBytes(true));
  EXPECT_EQ(Value(second, kListen4), ListenBytes(true));
  // Empty means the value was never created, which is stricter than listening being off.
  for (const std::wstring& untouched : {upperCase, otherMake, vendorFirst}) {
    EXPECT_TRUE(Value(untouched, kListen1).empty()) << base::WideToUtf8(untouched);
    EXPECT_TRUE(Value(untouched, kListen4).empty()) << base::WideToUtf8(untouched);
  }

  panel::SetListenToDevice(false, 0x7A3C, 0x721F);
  EXPECT_FALSE(Listening()) << HeadsetMicrophone();
  // Switching off writes the value with zero flags and does not delete it; a deleted value would
  // read back empty.
  EXPECT_EQ(Value(second, kListen4), ListenBytes(false));
}

// The software loop-back (mode 2) and its file in the current folder.
class LoopBackTest : public MicMonitorTest {
 protected:
  // The microphone member is already constructed when this body runs, so the mode has to be one it
  // looks up in settings later.
  LoopBackTest() { settings.micMonitor = panel::kMonitorLoopBack; }

  static std::filesystem::path RecordFile() {
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    std::wstring path = folder;
    // The current directory ends in a backslash only when it is a drive's root, so one is added in
    // the other cases.
    if (path.back() != L'\\') path += L'\\';
    return *platform::HostPath(path + L"RecordTest.pcm");
  }
  // Size of the machine's playback recording in bytes, 0 as long as nothing has been played.
  uintmax_t Played() {
    const auto file = machine_.Root() / "run" / "wave-out.pcm";
    return std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;
  }
  // Waits (real time, bounded) until `done` holds.
  static bool Eventually(const std::function<bool()>& done) {
    // At most 500 waits of 10 ms, about five seconds. The condition is tried once more after the
    // loop, so it must be free of side effects.
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  }

  panel::Microphone microphone{window, settings};
};

TEST_F(LoopBackTest, ReplaysTheMicrophoneUntilThePageChangesAndLeavesNoFile) {
  test::RunKvmachineOn(machine_.Root(), {"mic-signal", "tone", "440"});
  microphone.ToggleMonitor();
  EXPECT_TRUE(microphone.MonitorOn());
  EXPECT_TRUE(window.Shown().micMonitor);
  EXPECT_TRUE(Eventually([] { return std::filesystem::exists(RecordFile()); })) << RecordFile();
  // 16000 bytes are 8000 samples of two bytes each.
  EXPECT_TRUE(Eventually([&] { return Played() >= 16000; })) << "a second of 16-bit mono, replayed";

  microphone.StopCapture();  // another page
  // Checked without waiting: the file has to be gone by the time StopCapture returns.
  EXPECT_FALSE(std::filesystem::exists(RecordFile()));
  // The size is taken after the stop and compared 100 ms later, so a replay still running in the
  // background would show as growth.
  const uintmax_t played = Played();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Played(), played) << "nothing replayed after the stop";
  // This test seeds no registers, so even one write to this register would make its line appear.
  EXPECT_EQ(DumpLine("register 0x0200"), "") << "the loop-back leaves the chip alone";

  // Back on the page with Monitor still on, it runs again until switched off.
  microphone.StartCapture();
  EXPECT_TRUE(Eventually([] { return std::filesystem::exists(RecordFile()); }));
  microphone.ToggleMonitor();
  EXPECT_FALSE(microphone.MonitorOn());
  EXPECT_FALSE(std::filesystem::exists(RecordFile()));
}

// A file of the same name that the loop-back did not create must survive both ways of stopping,
// since neither finds a loop-back running.
TEST_F(LoopBackTest, SwitchingOffWhenItDoesNotRunTouchesNoFile) {
  ASSERT_TRUE(platform::ReplaceFileContents(platform::WindowsPathOf(RecordFile()), "someone's"));
  microphone.SetMonitor(false);
  microphone.ForgetCaptureDevice();
  EXPECT_TRUE(std::filesystem::exists(RecordFile()));
  // The test made this file, and nothing it calls deletes it.
  std::filesystem::remove(RecordFile());
}

TEST_F(LoopBackTest, StartsOnceAndStopsOnRemovalAndAtTheEnd) {
  panel::LoopBack loopBack;
  loopBack.Start();
  // A second Start must change nothing, so that the single Stop below ends the loop-back and
  // removes its file.
  loopBack.Start();
  EXPECT_TRUE(loopBack.Running());
  EXPECT_TRUE(Eventually([] { return std::filesystem::exists(RecordFile()); }));
  loopBack.Stop();
  EXPECT_FALSE(loopBack.Running());
  EXPECT_FALSE(std::filesystem::exists(RecordFile()));

  microphone.ToggleMonitor();
  EXPECT_TRUE(Eventually([] { return std::filesystem::exists(RecordFile()); }));
  microphone.ForgetCaptureDevice();
  EXPECT_FALSE(std::filesystem::exists(RecordFile())) << "the device is gone";
  {
    // Its own scope, so that the destructor runs while the loop-back is still going and has to
    // stop it.
    panel::Microphone ending{window, settings};
    ending.ToggleMonitor();
    EXPECT_TRUE(Eventually([] { return std::filesystem::exists(RecordFile()); }));
  }
  EXPECT_FALSE(std::filesystem::exists(RecordFile())) << "the window's end";
}

}  // namespace
