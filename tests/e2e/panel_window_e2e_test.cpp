// The installed control panel's window on a machine, used as a person uses
// it through kvmachine: the logon start that waits in the tray, further
// starts while it runs, the headset coming and going, the warning without
// it, the tray, and the device put back to neutral when the machine restarts.
// The package is installed once for all suites of this file; each test
// leaves the headset plugged and one panel running.
#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "panel/core/direct_device.h"
#include "platform/sync.h"
#include "tests/e2e/installed_panel.h"
#include "tests/support/host_processes.h"

namespace e2e {
namespace {

constexpr char kAppTitle[] = "KVN 72xx USB Audio";
// The headset the machine comes with, and another vendor's HID device beside it.
constexpr char kOtherHidSerial[] = "CM0001";
constexpr WORD kVendorId = 0x7A3C;
constexpr WORD kProductId = 0x721F;
// Bit 2 switches the equalizer on, bit 7 the 3D sound.
constexpr WORD kSoundSwitchRegister = 0x0100;

// One installation serves every suite of this file.
InstalledPanel* installed = nullptr;

class PanelWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // In the first test rather than the suite's set-up, so that a failed
    // installation fails that test instead of skipping the suite.
    if (!installed) installed = new InstalledPanel(FastSpec("win10-x64"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(installed->Pc().LogHas("ParamStr(1) = -serviceboot")) << "the installation did not finish";
    panel_ = installed->MainWindow();
    ASSERT_TRUE(panel_.has_value()) << installed->Kv({"windows"}).out;
  }

  const InstalledPanel& Installed() const { return *installed; }
  test::ToolResult Kv(const std::vector<std::string>& args) const { return installed->Kv(args); }
  std::string Tray() const { return installed->Ui({"tray"}); }
  std::string DeviceDump() const { return Kv({"device", "dump"}).out; }

  // The main window stays in `state` for a while (a posted minimise would
  // have come by then).
  bool StaysInState(const std::string& state) const {
    for (int i = 0; i < 10; ++i) {
      const std::optional<PanelWindow> window = installed->MainWindow();
      if (!window || window->state != state) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  // The timer's rounds come to an end: no new one for a while (a round every
  // 40 ms at the machine's pace).
  bool TimerStops(pid_t pid) const {
    long rounds = -1;
    return Eventually([&] {
      const long now = installed->CountInLogOf(pid, "DeviceArrivalforTimer1");
      const bool stopped = now == rounds;
      rounds = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return stopped;
    });
  }

  std::optional<PanelWindow> panel_;
};

// The machine goes when the program's tests have ended.
class InstallationEnd : public testing::Environment {
 public:
  void TearDown() override { delete std::exchange(installed, nullptr); }
};
testing::Environment* const installationEnd = testing::AddGlobalTestEnvironment(new InstallationEnd);

TEST_F(PanelWindowTest, TheLogonStartGoesToTheTrayAtTheFirstActivationOnly) {
  const std::optional<PanelWindow> panel = Installed().StartAgain({"-boot"});
  ASSERT_TRUE(panel.has_value());
  EXPECT_TRUE(Installed().WaitForWindowState("hidden")) << Kv({"windows"}).out;
  EXPECT_NE(Tray().find("intray=1 apphidden=1"), std::string::npos) << Tray();
  // The switch echoed by the entry, then the first activation's own line.
  EXPECT_EQ(Installed().CountInLogOf(panel->pid, "-serviceboot"), 2);

  // Later activations leave the window where the user put it.
  for (int restore = 0; restore < 2; ++restore) {
    const long activations = Installed().CountInLogOf(panel->pid, "FormActivate");
    Installed().ShowFromTray();
    EXPECT_TRUE(Eventually([&] {
      return Installed().CountInLogOf(panel->pid, "FormActivate") > activations;
    })) << "restored without an activation";
    EXPECT_TRUE(StaysInState("shown")) << Kv({"windows"}).out;
    EXPECT_NE(Tray().find("apphidden=0"), std::string::npos) << Tray();
    EXPECT_EQ(Installed().CountInLogOf(panel->pid, "-serviceboot"), 2);
    // The minimise button puts it back into the tray, ready for the next restore.
    Installed().Click("MinimizeImage");
    EXPECT_TRUE(Installed().WaitForWindowState("hidden")) << Kv({"windows"}).out;
  }
}

// Every further start ends with exit code 0 and leaves the running panel
// alone: its title is the package's, not the program file's, so a second
// panel finds nothing to bring forward.
struct SecondStart {
  const char* name;
  std::vector<std::string> arguments;
  const char* serviceLine;  // the service's answer to the relay; "" for none
  const char* panelSwitch;  // what the second panel was started with
};

void PrintTo(const SecondStart& start, std::ostream* out) { *out << start.name; }

class SecondStartTest : public PanelWindowTest, public testing::WithParamInterface<SecondStart> {};

TEST_P(SecondStartTest, EndsWithZeroAndLeavesTheRunningPanelAsItIs) {
  const SecondStart& start = GetParam();
  const std::string started = std::string("ParamStr(1) = ") + start.panelSwitch;
  const auto count = [&](const std::string& text) {
    return std::ranges::count(Installed().Pc().Log(), text);
  };
  const long startsBefore = count(started);
  const long answersBefore = count(start.serviceLine);

  std::vector<std::string> command{"run", kInstalledPanel};
  command.insert(command.end(), start.arguments.begin(), start.arguments.end());
  const test::ToolResult run = Kv(command);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Eventually([&] { return count(started) > startsBefore; })) << "no second panel";
  if (*start.serviceLine) {
    EXPECT_EQ(count(start.serviceLine), answersBefore + 1);
  }
  EXPECT_TRUE(Eventually([&] {
    return test::ProgramsOf(Installed().Pc().Machine().Root(), "kvpanel.exe").size() == 1;
  })) << "the second panel did not end";

  const std::optional<PanelWindow> after = Installed().MainWindow();
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->pid, panel_->pid);
  EXPECT_EQ(after->state, panel_->state);
  const std::string windows = Kv({"windows"}).out;
  EXPECT_EQ(windows.find("TAudioMainForm"), windows.rfind("TAudioMainForm")) << windows;
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SecondStartTest,
    testing::Values(SecondStart{"Plain", {}, "Tunehost: control 193", "-servicestart"},
                    SecondStart{"Logon", {"-boot"}, "Tunehost: control 196", "-serviceboot"},
                    SecondStart{"ServiceStart", {"-servicestart"}, "", "-servicestart"}),
    [](const testing::TestParamInfo<SecondStart>& info) { return std::string(info.param.name); });

TEST_F(PanelWindowTest, TheDeviceStateFollowsTheHeadsetAndNotAnotherHidDevice) {
  Installed().ShowFromTray();
  ASSERT_TRUE(Installed().WaitForDeviceLabel("Headset active")) << Installed().DeviceLabel();
  const auto pictures = [&] {
    return Installed().State("AudioMainForm.DeviceInImage") +
           Installed().State("AudioMainForm.DeviceOutImage");
  };
  const std::string activePictures = pictures();
  EXPECT_NE(activePictures.find("DotInDown.png"), std::string::npos) << activePictures;
  EXPECT_NE(activePictures.find("DotOutUp.png"), std::string::npos) << activePictures;

  // Another vendor's HID device goes and comes back: the panel hears both
  // (the arrival makes it look for the headset) and stays as it was.
  const long arrivals = Installed().CountInLogOf(panel_->pid, "DeviceArrival1");
  ASSERT_EQ(Kv({"unplug", "--serial", kOtherHidSerial}).exitCode, 0);
  ASSERT_EQ(Kv({"plug", "--vid", "0D8C", "--pid", "0012", "--serial", kOtherHidSerial}).exitCode, 0);
  EXPECT_TRUE(Eventually([&] { return Installed().CountInLogOf(panel_->pid, "DeviceArrival1") > arrivals; }))
      << "the panel did not hear the device come back";
  EXPECT_EQ(Installed().DeviceLabel(), "Headset active");
  EXPECT_EQ(pictures(), activePictures);

  ASSERT_EQ(Kv({"unplug", "--serial", kHeadsetSerial}).exitCode, 0);
  EXPECT_TRUE(Installed().WaitForDeviceLabel("No headset found")) << Installed().DeviceLabel();
  const std::string inactivePictures = pictures();
  EXPECT_NE(inactivePictures.find("DotInUp.png"), std::string::npos) << inactivePictures;
  EXPECT_NE(inactivePictures.find("DotOutDown.png"), std::string::npos) << inactivePictures;

  ASSERT_EQ(Kv({"plug", "--serial", kHeadsetSerial}).exitCode, 0);
  EXPECT_TRUE(Installed().WaitForDeviceLabel("Headset active")) << Installed().DeviceLabel();
  EXPECT_EQ(pictures(), activePictures);
}

// The LED push button holds the lights' switch, GPIO pin 0, high while
// pressed and lets it fall at the release.
TEST_F(PanelWindowTest, TheLedButtonWritesTheLightsSwitch) {
  Installed().ShowFromTray();
  ASSERT_TRUE(Installed().WaitForDeviceLabel("Headset active")) << Installed().DeviceLabel();
  const auto dumpShows = [&](const std::string& text) {
    return Eventually([&] { return DeviceDump().find(text) != std::string::npos; });
  };
  EXPECT_TRUE(dumpShows("lights off (gpio pin 0 low)")) << DeviceDump();
  ASSERT_EQ(Kv({"ui", "kvpanel", "press", "LEDImage"}).exitCode, 0);
  EXPECT_TRUE(dumpShows("lights on (gpio pin 0 high)")) << DeviceDump();
  ASSERT_EQ(Kv({"ui", "kvpanel", "release", "LEDImage"}).exitCode, 0);
  EXPECT_TRUE(dumpShows("lights off (gpio pin 0 low)")) << DeviceDump();
}

// A headset plugged after the service attached the filter driver has none:
// the start finds it but cannot make it active, and the two-second timer
// activates it, then stops.
TEST_F(PanelWindowTest, AHeadsetWithoutItsFilterIsActivatedByTheTimer) {
  constexpr char kNewSerial[] = "KV721F-0002";
  ASSERT_EQ(Kv({"unplug", "--serial", kHeadsetSerial}).exitCode, 0);
  ASSERT_EQ(Kv({"plug", "--serial", kNewSerial}).exitCode, 0);
  const std::string dump = DeviceDump();
  ASSERT_EQ(dump.find("filter KvFilt loaded"), std::string::npos) << dump;

  const std::optional<PanelWindow> panel = Installed().StartAgain();
  ASSERT_TRUE(panel.has_value());
  EXPECT_TRUE(Installed().WaitForDeviceLabel("Headset active")) << Installed().DeviceLabel();
  EXPECT_TRUE(TimerStops(panel->pid)) << "the timer went on";
  EXPECT_GE(Installed().CountInLogOf(panel->pid, "DeviceArrivalforTimer1"), 1);
  EXPECT_EQ(Installed().CountInLogOf(panel->pid, "SearchDevicePresent = 0"), 0);

  ASSERT_EQ(Kv({"unplug", "--serial", kNewSerial}).exitCode, 0);
  ASSERT_EQ(Kv({"plug", "--serial", kHeadsetSerial}).exitCode, 0);
  EXPECT_TRUE(Installed().WaitForDeviceLabel("Headset active"));
}

// Without a headset at the start the timer looks for one every two seconds;
// once one has come, the timer's round that finds it is its last.
TEST_F(PanelWindowTest, WithoutAHeadsetTheTimerKeepsLookingUntilOneComes) {
  ASSERT_EQ(Kv({"unplug", "--serial", kHeadsetSerial}).exitCode, 0);
  const std::optional<PanelWindow> panel = Installed().StartAgain();
  ASSERT_TRUE(panel.has_value());
  EXPECT_TRUE(Eventually([&] {
    return Installed().CountInLogOf(panel->pid, "SearchDevicePresent = 0") >= 3;
  })) << "the timer did not look again";
  EXPECT_EQ(Installed().DeviceLabel(), "No headset found");

  ASSERT_EQ(Kv({"plug", "--serial", kHeadsetSerial}).exitCode, 0);
  EXPECT_TRUE(Installed().WaitForDeviceLabel("Headset active")) << Installed().DeviceLabel();
  EXPECT_TRUE(TimerStops(panel->pid)) << "the timer went on after the headset came";
  EXPECT_EQ(Installed().DeviceLabel(), "Headset active");
}

// Without the headset a feature's button only warns, in the language the
// tray menu chose; the About button says nothing and opens nothing.
struct WarningCase {
  const char* language;  // the Language menu's item
  const char* warning;   // its [Main] LabelWarning
  const char* inactive;  // its [Main] LabelUnactive
};

void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.language; }

class NoHeadsetWarningTest : public PanelWindowTest, public testing::WithParamInterface<WarningCase> {
 protected:
  void TearDown() override {
    Installed().ChooseMenu("English");
    Kv({"plug", "--serial", kHeadsetSerial});
  }
};

TEST_P(NoHeadsetWarningTest, AFeatureWarnsAndAboutDoesNothing) {
  const WarningCase& c = GetParam();
  Installed().ShowFromTray();
  Installed().ChooseMenu(c.language);
  ASSERT_EQ(Kv({"unplug", "--serial", kHeadsetSerial}).exitCode, 0);
  ASSERT_TRUE(Installed().WaitForDeviceLabel(c.inactive)) << Installed().DeviceLabel();

  Installed().Click("EQEQENImage");
  const std::optional<std::string> box = Installed().WaitForDialog(10);
  ASSERT_TRUE(box.has_value()) << "no warning";
  EXPECT_NE(box->find(std::string("caption=\"") + kAppTitle + "\" text=\"" + c.warning + "\""),
            std::string::npos)
      << *box;
  Installed().Ui({"answer", "ok"});

  // A slider pressed without a device warns once and does not move.
  ASSERT_EQ(Kv({"drag", "kvpanel", "EQ300HzSliderImage", "0", "-40"}).exitCode, 0);
  ASSERT_TRUE(Installed().WaitForDialog(10).has_value()) << "no warning for the slider";
  Installed().Ui({"answer", "ok"});
  EXPECT_FALSE(Installed().WaitForDialog(0.5).has_value()) << "the slider warned twice";
  EXPECT_EQ(IntField(Installed().State("EQ300HzSliderImage"), "top"), 190);

  Installed().Click("Menu3Image");
  Installed().Click("Menu3Label");
  EXPECT_FALSE(Installed().WaitForDialog(0.5).has_value()) << "About warned";
  EXPECT_NE(Kv({"windows"}).out.find("TAboutForm  \"About\"  hidden"), std::string::npos)
      << Kv({"windows"}).out;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, NoHeadsetWarningTest,
    testing::Values(
        WarningCase{"English", "No supported headset is connected. Please connect the headset and try again.",
                    "No headset found"},
        WarningCase{"Deutsch",
                    "Es ist kein unterstütztes Headset angeschlossen. Bitte schließen Sie das Headset an und "
                    "versuchen Sie es erneut.",
                    "Kein Headset gefunden"}),
    [](const testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.language); });

// The close button hides the window to the tray; the tray icon's menu works
// on the hidden window without showing it; a double click brings it back.
TEST_F(PanelWindowTest, CloseHidesToTheTrayWhoseMenuAndDoubleClickStillServe) {
  Installed().ShowFromTray();
  Installed().Click("CloseImage");
  EXPECT_TRUE(Installed().WaitForWindowState("hidden")) << Kv({"windows"}).out;
  EXPECT_NE(Tray().find("intray=1 apphidden=1"), std::string::npos) << Tray();
  EXPECT_NE(Kv({"tray"}).out.find("kvpanel"), std::string::npos) << "the icon stays in the notification area";

  Installed().ChooseMenu("Deutsch");
  EXPECT_TRUE(Installed().WaitForDeviceLabel("Headset aktiv")) << Installed().DeviceLabel();
  EXPECT_TRUE(StaysInState("hidden"));

  ASSERT_EQ(Kv({"tray", "dblclick", "kvpanel"}).exitCode, 0);
  EXPECT_TRUE(Installed().WaitForWindowState("shown")) << Kv({"windows"}).out;
  EXPECT_NE(Tray().find("apphidden=0"), std::string::npos) << Tray();
  EXPECT_EQ(Installed().DeviceLabel(), "Headset aktiv");
  Installed().ChooseMenu("English");
}

// The end of the session closes the panel, whose last steps put the chip's
// sound switches back to off while the headset is there to take it, and
// leave it as it was when it is not.
struct EndCase {
  const char* name;
  bool headsetPlugged;
  const char* registerAfter;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class RestartEndsThePanelTest : public PanelWindowTest, public testing::WithParamInterface<EndCase> {
 protected:
  void TearDown() override { Kv({"plug", "--serial", kHeadsetSerial}); }
};

TEST_P(RestartEndsThePanelTest, ItsDestroyStepsReachTheDevice) {
  const EndCase& c = GetParam();
  // Another program of the machine switches the equalizer and 3D on.
  Installed().MakeCurrent();
  const HANDLE device = panel::OpenHidDevice(kVendorId, kProductId);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(panel::WriteDeviceRegister(device, kSoundSwitchRegister, 0x84), 0);
  panel::ClearCommandReport(device);
  CloseHandle(device);
  ASSERT_NE(DeviceDump().find("register 0x0100 = 0x84"), std::string::npos) << DeviceDump();
  if (!c.headsetPlugged) {
    ASSERT_EQ(Kv({"unplug", "--serial", kHeadsetSerial}).exitCode, 0);
  }

  const size_t logBefore = Installed().Pc().Log().size();
  const test::ToolResult reboot = Kv({"reboot"});
  ASSERT_EQ(reboot.exitCode, 0) << reboot.err;
  const std::vector<std::string> log = Installed().Pc().Log();
  EXPECT_NE(std::find_if(log.begin() + logBefore, log.end(),
                         [](const std::string& line) {
                           return line.starts_with("kvmachined: restart: ended ") &&
                                  line.ends_with(" (0 killed)");
                         }),
            log.end())
      << "the panel did not close itself";
  EXPECT_FALSE(test::HostProcessRuns(panel_->pid));
  EXPECT_NE(DeviceDump().find(std::string("register 0x0100 = ") + c.registerAfter), std::string::npos)
      << DeviceDump();
  EXPECT_TRUE(Eventually([&] {
    const std::optional<PanelWindow> next = Installed().MainWindow();
    return next && next->pid != panel_->pid;
  })) << "the logon did not start the panel again";
}

INSTANTIATE_TEST_SUITE_P(Ends, RestartEndsThePanelTest,
                         testing::Values(EndCase{"WithTheHeadset", true, "0x00"},
                                         EndCase{"WithoutTheHeadset", false, "0x84"}),
                         [](const testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
