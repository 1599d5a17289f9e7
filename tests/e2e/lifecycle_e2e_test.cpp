// The whole life of the package on one machine, as its user lives it: the
// setup on a fresh PC and its restart, the panel from the tray with every
// page used (each change read back from the headset's chip), a profile
// saved and loaded back, a plug-in started and closed, the headset taken
// away and brought back, a reboot, and the uninstall that leaves the
// machine clean. Once on 64-bit Windows 10 and once on 32-bit Windows 7.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "base/text.h"
#include "tests/e2e/installed_panel.h"
#include "tests/e2e/machine_reads.h"
#include "tests/support/host_processes.h"

namespace e2e {
namespace {

// Beyond either end of a band slider's or the microphone slider's travel.
constexpr int kBeyondTravel = 300;

// The equalizer's 60 Hz and 300 Hz bands (low and high byte each).
constexpr int kBand60Low = 0x120, kBand60High = 0x121, kBand300Low = 0x122, kBand300High = 0x123;

class LifecycleTest : public testing::TestWithParam<const char*> {
 protected:
  InstalledPanel& p() { return *panel_; }
  // The panel acts on a click or drag after it answered; the next request
  // it answers comes after it.
  void Settle() { p().State("AudioMainForm"); }
  void Click(const std::string& control) {
    p().Click(control);
    Settle();
  }
  void Drag(const std::string& control, int dx, int dy) {
    const test::ToolResult result =
        p().Kv({"drag", "kvpanel", control, std::to_string(dx), std::to_string(dy)});
    EXPECT_EQ(result.exitCode, 0) << control << ": " << result.err;
    Settle();
  }
  bool Down(const std::string& control) { return ShowsDown(p(), control); }
  std::string Caption(const std::string& control) { return Field(p().State(control), "caption"); }
  // Waits until `control`'s state contains `text`.
  bool PanelShows(const std::string& control, const std::string& text, double seconds = 30) {
    return Eventually(
        [&] {
          const test::ToolResult state = p().Kv({"ui", "kvpanel", "state", control});
          return state.exitCode == 0 && state.out.find(text) != std::string::npos;
        },
        seconds);
  }
  int Register(int address) {
    const std::map<int, int> registers = Registers(p());
    return registers.contains(address) ? registers.at(address) : -1;
  }
  std::string Switches() { return DumpLine(p(), "sdk switches "); }
  // LED 1's mode, speed, brightness and palette; not the swatch colours it
  // keeps beside them, which an effect running from the palette leaves as
  // the last effect that used them set them.
  std::string Led() {
    const std::string led = DumpLine(p(), "sdk led master 1 ");
    return led.substr(0, led.find(" colours "));
  }
  bool FilterLoaded() { return !DumpLine(p(), "filter KvFilt loaded").empty(); }
  bool PanelRuns() { return !test::ProgramsOf(p().Pc().Machine().Root(), "kvpanel").empty(); }
  void Kv(const std::vector<std::string>& args) {
    const test::ToolResult result = p().Kv(args);
    ASSERT_EQ(result.exitCode, 0) << args.front() << ": " << result.err;
  }

  // kvinstall in English, Finish with the restart: at logon the service
  // starts the panel, which waits in the tray with the headset active.
  // kvremove gives the panel 100 ms of machine time to answer its exit
  // message, so the clock runs only four times as fast as real time.
  void InstallAndRestartIntoTheTray() {
    panel_ = std::make_unique<InstalledPanel>(FastSpec(GetParam(), 0.25));
    ASSERT_FALSE(HasFatalFailure()) << "the setup did not finish with a restart";
    p().MakeCurrent();
    EXPECT_TRUE(FilterLoaded()) << p().Kv({"device", "dump"}).out;
    const std::optional<PanelWindow> window = p().MainWindow();
    ASSERT_TRUE(window.has_value()) << p().Kv({"windows"}).out;
    EXPECT_EQ(window->state, "hidden") << "the logon's start waits in the tray";
    p().ShowFromTray();
    ASSERT_TRUE(p().WaitForDeviceLabel("Headset active")) << p().DeviceLabel();
  }

  void ShapeTheEqualizer() {
    Click("PageEQLabel");
    Click("EQS1Image");
    Drag("EQ60HzSliderImage", 0, -kBeyondTravel);
    if (!Down("EQEQENImage")) Click("EQEQENImage");
    EXPECT_EQ(Caption("EQ60HzValueLabel"), "9ff");
    EXPECT_EQ(Register(kBand60Low), 0xFF);
    EXPECT_EQ(Register(kBand60High), 0x09);
    EXPECT_NE(p().Kv({"device", "dump"}).out.find("\n  equalizer on,"), std::string::npos);
  }

  // The 3D page's front-back switch and a room of the sound-field page.
  void Turn3DAndPickARoom() {
    Click("Page3DLabel");
    const int fbm = Register(0x18A) & 0x01;
    Click("D3FBMImage");
    EXPECT_EQ(Register(0x18A) & 0x01, 1 - fbm) << "FBM switched";
    Click("PageEffectLabel");
    Click("EffectButtonTheaterImage");
    EXPECT_NE(p().Kv({"device", "dump"}).out.find("effect-mode 1 effect-enable 1"), std::string::npos);
    EXPECT_TRUE(Down("EffectButtonTheaterImage"));
  }

  void ListenToTheMicrophone() {
    Click("PageMicLabel");
    Drag("MicSliderImage", 0, -kBeyondTravel);
    Click("MicMonitorImage");
    const std::string microphone = DumpLine(p(), "microphone \"Microphone (USB Audio Device)\"");
    EXPECT_NE(microphone.find(" volume 100% "), std::string::npos) << microphone;
    EXPECT_NE(microphone.find(" listen on"), std::string::npos) << microphone;
    Click("MicMonitorImage");
  }

  // 7.1 on, the layout turned clockwise for a moment.
  void RotateTheVirtual71Layout() {
    Click("PageVirtual7p1Label");
    if (DumpLine(p(), " v71 1 ").empty()) Click("VirtualEnableImage");
    ASSERT_FALSE(DumpLine(p(), " v71 1 ").empty()) << "7.1 is on";
    const std::string before = DumpLine(p(), "sdk speakers ");
    Click("VirtualClockwiseImage");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Click("VirtualClockwiseImage");
    const std::string turned = DumpLine(p(), "sdk speakers ");
    EXPECT_NE(turned, before) << "the speakers turned";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(DumpLine(p(), "sdk speakers "), turned) << "and stopped";
  }

  // ENC off on the page, back on from the headset's button: its first
  // report after the start is ignored, the second press toggles.
  void SwitchNoiseCancellationOffAndOnFromTheHeadset() {
    Click("PageENCLabel");
    ASSERT_NE(Switches().find(" enc 1 "), std::string::npos) << Switches();
    Click("ENCFunctionImage");
    EXPECT_NE(Switches().find(" enc 0 "), std::string::npos) << Switches();
    for (const char* action : {"press", "release", "press", "release"}) Kv({action, "enc"});
    EXPECT_TRUE(Eventually([&] { return Switches().find(" enc 1 ") != std::string::npos; }, 10))
        << Switches();
    EXPECT_TRUE(Eventually([&] { return Down("ENCFunctionImage"); }, 10));
  }

  // The Ember skin puts the lighting on a page of the main window.
  void SetTheLights() {
    p().ChooseMenu("Ember");
    Settle();
    Click("PageLEDImage");
    Click("ColorPulsatingCheckImage");
    EXPECT_NE(Led().find(" mode 6 "), std::string::npos) << Led();
    EXPECT_TRUE(Down("ColorPulsatingCheckImage"));
  }

  // What a profile carries to the chip: the registers, the switches, the lights.
  struct ChipSettings {
    std::map<int, int> registers;
    std::string switches, led;
    bool operator==(const ChipSettings&) const = default;
  };
  ChipSettings Chip() { return {Registers(p()), Switches(), Led()}; }

  // Save as "Tour", change the equalizer, ENC and the lights, load "Tour".
  void SaveChangeAndLoadAProfile() {
    const ChipSettings saved = Chip();
    const std::string save = ChooseFile(p(), "Menu1Label", "Tour");
    ASSERT_NE(save.find("kind=save "), std::string::npos) << save;
    const std::string profile = Field(save, "folder") + "\\Tour.ini";
    EXPECT_EQ(p().IniGet(profile, "EQ", "S1").substr(0, 6), "0x9FF,");

    Click("PageEQLabel");
    Drag("EQ60HzSliderImage", 0, kBeyondTravel);
    Click("EQEQENImage");
    Click("PageENCLabel");
    Click("ENCFunctionImage");
    Click("PageLEDImage");
    Click("ColorBreatheCheckImage");
    ASSERT_NE(Chip(), saved) << "nothing changed";

    const std::string load = ChooseFile(p(), "Menu2Label", "Tour.ini");
    ASSERT_NE(load.find("kind=open "), std::string::npos) << load;
    const ChipSettings loaded = Chip();
    EXPECT_EQ(loaded.registers, saved.registers);
    EXPECT_EQ(loaded.led, saved.led);
    EXPECT_EQ(loaded.switches, saved.switches);
    EXPECT_EQ(Caption("EQ60HzValueLabel"), "9ff");
  }

  // The panel hides while a plug-in runs; the plug-in's user closes it and
  // the tray shows the panel again.
  void RunAPluginAndComeBackFromTheTray() {
    p().ChooseMenu("kveffects");
    ASSERT_TRUE(p().Pc().WaitForLog("kveffects:  ==> main")) << "the plug-in did not start";
    EXPECT_TRUE(PanelShows("AudioMainForm", "visible=0")) << "hidden while the plug-in runs";
    EXPECT_TRUE(PanelShows("ModeMenu", "checkeditems=[\"kveffects\"]"));
    Kv({"click", "kveffects", "CloseBitBtn"});
    EXPECT_TRUE(PanelShows("ModeMenu", "checkeditems=[]")) << "WM_APP_EXIT_RESUME cleared the menu";
    Kv({"tray", "dblclick", "kvpanel"});
    EXPECT_TRUE(PanelShows("AudioMainForm", "visible=1"));
  }

  // Back after a removal, the headset gets the equalizer and ENC again, and
  // 7.1 because it was on and its page is shown.
  void ReplugTheHeadsetAndGetItsSettingsBack() {
    Click("PageVirtual7p1Label");
    ASSERT_FALSE(DumpLine(p(), " v71 1 ").empty()) << "7.1 is on";
    const ChipSettings before = Chip();
    Kv({"unplug", "--serial", kHeadsetSerial});
    ASSERT_TRUE(p().WaitForDeviceLabel("No headset found")) << p().DeviceLabel();
    Kv({"plug", "--serial", kHeadsetSerial});
    ASSERT_TRUE(p().WaitForDeviceLabel("Headset active")) << p().DeviceLabel();
    EXPECT_TRUE(Eventually([&] { return Register(kBand60Low) == 0xFF; }, 10)) << "60 Hz at the top again";
    const ChipSettings after = Chip();
    for (const int band : {kBand60Low, kBand60High, kBand300Low, kBand300High})
      EXPECT_EQ(after.registers.at(band), before.registers.at(band)) << "register 0x" << std::hex << band;
    EXPECT_NE(after.switches.find(" enc 1 "), std::string::npos) << after.switches;
    EXPECT_FALSE(DumpLine(p(), " v71 1 ").empty()) << "7.1 on again: " << after.switches;
  }

  // The panel saves the last profile as the session ends and applies it at
  // the next logon: the 300 Hz band lowered just before the reboot returns.
  void RebootAndGetTheLastProfileBack() {
    Click("PageEQLabel");
    Drag("EQ300HzSliderImage", 0, kBeyondTravel);
    ASSERT_EQ(Caption("EQ300HzValueLabel"), "200");
    Kv({"reboot"});
    ASSERT_TRUE(Eventually(
        [&] {
          const test::ToolResult state = p().Kv({"ui", "kvpanel", "state", "EQ300HzValueLabel"});
          return state.exitCode == 0 && Field(state.out, "caption") == "200";
        },
        60))
        << "the panel did not start with the last profile";
    EXPECT_TRUE(Eventually([&] { return Register(kBand300High) == 0x02; }, 10));
    EXPECT_EQ(Register(kBand300Low), 0x00);
    EXPECT_EQ(Register(kBand60Low), 0xFF);
    EXPECT_EQ(Register(kBand60High), 0x09);
    std::string lastProfile = p().UserConfig();
    lastProfile.replace(lastProfile.rfind('\\') + 1, std::string::npos, "LastProfile.ini");
    EXPECT_EQ(p().IniGet(lastProfile, "EQ", "EQEN"), "1");
  }

  // kvremove as "Programs and Features" runs it; kvsweep takes the folder
  // once kvremove has ended. The driver file, the service registrations
  // and the package's registry settings stay, by design; the headset
  // runs without the filter.
  void UninstallAndLeaveTheMachineClean() {
    const std::string uninstaller = p().Folder() + "kvremove.exe";
    p().Pc().Start(uninstaller);
    ASSERT_TRUE(p().Pc().WaitForState("UninstallBitBtn", "enabled=1")) << p().Pc().ProgramOutput();
    p().Pc().Click("UninstallBitBtn");
    ASSERT_EQ(p().Pc().Wait(), 0) << p().Pc().ProgramOutput();
    EXPECT_FALSE(PanelRuns()) << p().Kv({"windows"}).out;
    EXPECT_TRUE(Eventually([&] { return !fs::exists(p().HostFolder()); }, 60)) << "the install folder stays";

    const std::wstring programs = Folder(CSIDL_COMMON_PROGRAMS) + L"\\KVN 72xx Audio\\";
    for (const std::wstring& link :
         {programs + L"KVN 72xx Audio Panel.lnk", programs + L"Uninstall KVN 72xx Audio.lnk",
          programs + L"KVN 72xx Audio User Manual.lnk",
          Folder(CSIDL_DESKTOPDIRECTORY) + L"\\KVN 72xx Audio Panel.lnk"}) {
      EXPECT_FALSE(Exists(link)) << "still there: " << base::WideToUtf8(link);
    }
    EXPECT_FALSE(Exists(Folder(CSIDL_APPDATA) + L"\\KVN 72xx Audio")) << "the user's settings";
    EXPECT_FALSE(KeyExists(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KVN72xxAudioExt"));
    EXPECT_FALSE(StringValue(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", L"kvpanel").has_value());
    EXPECT_FALSE(FilterLoaded()) << p().Kv({"device", "dump"}).out;
  }

 private:
  std::unique_ptr<InstalledPanel> panel_;
};

TEST_P(LifecycleTest, FromAFreshMachineThroughEveryPageAndBackToACleanMachine) {
  ASSERT_NO_FATAL_FAILURE(InstallAndRestartIntoTheTray());
  ShapeTheEqualizer();
  Turn3DAndPickARoom();
  ListenToTheMicrophone();
  ASSERT_NO_FATAL_FAILURE(RotateTheVirtual71Layout());
  ASSERT_NO_FATAL_FAILURE(SwitchNoiseCancellationOffAndOnFromTheHeadset());
  SetTheLights();
  ASSERT_NO_FATAL_FAILURE(SaveChangeAndLoadAProfile());
  ASSERT_NO_FATAL_FAILURE(RunAPluginAndComeBackFromTheTray());
  ASSERT_NO_FATAL_FAILURE(ReplugTheHeadsetAndGetItsSettingsBack());
  ASSERT_NO_FATAL_FAILURE(RebootAndGetTheLastProfileBack());
  UninstallAndLeaveTheMachineClean();
}

INSTANTIATE_TEST_SUITE_P(OnEachWindows, LifecycleTest, testing::Values("win10-x64", "win7-x86"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "win10-x64" ? "Windows10_64bit"
                                                                         : "Windows7_32bit";
                         });

}  // namespace
}  // namespace e2e
