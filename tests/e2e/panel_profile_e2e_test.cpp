// Sound profiles on the installed panel with the headset: the Save and Load
// buttons' dialogs bring the chip's registers back, the last profile
// survives closing the panel and a reboot of the machine, and a panel
// killed while it saves leaves the profile whole.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/installed_panel.h"

namespace e2e {
namespace {

constexpr int kBeyondTravel = 200;

class PanelProfileTest : public SharedPanelTest<PanelProfileTest> {
 public:
  static void Prepare(InstalledPanel& panel) { panel.ShowFromTray(); }

 protected:
  // The 60 Hz and 300 Hz bands' registers (low and high byte each).
  static std::vector<int> LowBands() {
    const std::map<int, int> registers = Registers(p());
    std::vector<int> bands;
    for (int address = 0x120; address <= 0x123; ++address)
      bands.push_back(registers.contains(address) ? registers.at(address) : -1);
    return bands;
  }
  static void SwitchEqualizer(bool on) {
    if (Down("EQEQENImage") != on) Click("EQEQENImage");
  }
  static std::string LastProfile() {
    const std::string config = p().UserConfig();
    return config.substr(0, config.rfind('\\') + 1) + "LastProfile.ini";
  }
  // The panel shows the 300 Hz band's caption `caption` once it has started.
  static bool StartedWith(const std::string& caption) {
    return Eventually([&] {
      const test::ToolResult state = p().Kv({"ui", "kvpanel", "state", "EQ300HzValueLabel"});
      return state.exitCode == 0 && Field(state.out, "caption") == caption;
    });
  }
};

TEST_F(PanelProfileTest, ASavedProfileLoadedBackReturnsTheChipsRegisters) {
  Click("PageEQLabel");
  Click("EQS1Image");
  Drag("EQ60HzSliderImage", -kBeyondTravel);
  SwitchEqualizer(true);
  const std::vector<int> saved = LowBands();
  ASSERT_EQ(saved[0], 0xFF) << "60 Hz at the top";

  const std::string save = ChooseFile(p(), "Menu1Label", "Mine");
  ASSERT_NE(save.find("kind=save "), std::string::npos) << save;
  EXPECT_EQ(Field(save, "file"), "AudioSetting.ini");
  EXPECT_EQ(Field(save, "filter"), "INI (*.ini)|*.ini");
  const std::string profile = Field(save, "folder") + "\\Mine.ini";
  EXPECT_EQ(p().IniGet(profile, "EQ", "S1").substr(0, 6), "0x9FF,");
  EXPECT_EQ(p().IniGet(p().Folder() + "AudioConfig.cfg", "LastINI", "Path"), profile);

  Drag("EQ60HzSliderImage", kBeyondTravel);
  SwitchEqualizer(false);
  ASSERT_NE(LowBands(), saved);

  const std::string load = ChooseFile(p(), "Menu2Label", "Mine.ini");
  ASSERT_NE(load.find("kind=open "), std::string::npos) << load;
  EXPECT_EQ(Field(load, "folder"), Field(save, "folder")) << "the saved profile's folder";
  EXPECT_EQ(LowBands(), saved);
  EXPECT_TRUE(Down("EQEQENImage"));
  EXPECT_EQ(Field(p().State("EQ60HzValueLabel"), "caption"), "9ff");
}

// The panel writes the last profile when it ends, from its Close menu or
// because the machine restarts, and applies it when it starts.
TEST_F(PanelProfileTest, TheLastProfileComesBackAfterARestartAndAReboot) {
  Click("PageEQLabel");
  Click("EQS1Image");
  SwitchEqualizer(true);
  Drag("EQ300HzSliderImage", kBeyondTravel);
  ASSERT_EQ(Field(p().State("EQ300HzValueLabel"), "caption"), "200");

  p().Restart();
  ASSERT_TRUE(StartedWith("200")) << "after the Close menu and a new start";
  EXPECT_EQ(p().IniGet(LastProfile(), "EQ", "EQEN"), "1");
  EXPECT_EQ(LowBands()[2], 0x00);
  EXPECT_EQ(LowBands()[3], 0x02);

  Drag("EQ300HzSliderImage", -kBeyondTravel);
  const test::ToolResult reboot = p().Kv({"reboot"});
  ASSERT_EQ(reboot.exitCode, 0) << reboot.err;
  ASSERT_TRUE(StartedWith("9ff")) << "after the reboot: saved as the session ended";
  EXPECT_EQ(LowBands()[2], 0xFF);
  EXPECT_EQ(LowBands()[3], 0x09);
  p().ShowFromTray();
  Click("PageEQLabel");
  Drag("EQ300HzSliderImage", kBeyondTravel);
  Drag("EQ300HzSliderImage", -60);
}

// Killed the moment its save first changes anything on the disk, the panel
// leaves the profile as it was or as it was being saved, never a part: the
// equalizer switch that S1 carries matches the EQEN written a few keys
// later, and the profile ends with VoiceMagicMode.
TEST_F(PanelProfileTest, APanelKilledWhileSavingLeavesTheProfileWhole) {
  Click("PageEQLabel");
  const std::string save = ChooseFile(p(), "Menu1Label", "Killed.ini");
  const std::string profile = Field(save, "folder") + "\\Killed.ini";
  std::string relative = profile.substr(3);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const fs::path host = p().Pc().DriveC() / relative;
  ASSERT_TRUE(fs::exists(host));
  // The profile and the files beside it that its save writes, by name.
  const auto files = [&host] {
    std::map<std::string, std::string> texts;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(host.parent_path(), error)) {
      if (!entry.path().filename().string().starts_with(host.filename().string())) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      texts[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return texts;
  };
  bool equalizerOn = Down("EQEQENImage");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Click("PageEQLabel");
    equalizerOn = !equalizerOn;
    SwitchEqualizer(equalizerOn);
    const std::optional<PanelWindow> panel = p().MainWindow();
    ASSERT_TRUE(panel.has_value());
    const std::map<std::string, std::string> before = files();
    p().Click("Menu1Label");
    ASSERT_TRUE(p().WaitForDialog(10).has_value());
    std::atomic<bool> killed{false};
    std::thread watcher([&] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < deadline) {
        if (files() != before) {
          killed = kill(panel->pid, SIGKILL) == 0;
          return;
        }
      }
    });
    p().Ui({"answer", "ok", profile});
    watcher.join();
    ASSERT_TRUE(killed) << "the save changed nothing on the disk";
    const std::string enable = p().IniGet(profile, "EQ", "EQEN");
    const std::string s1 = p().IniGet(profile, "EQ", "S1");
    EXPECT_TRUE(enable == "0" || enable == "1") << enable;
    EXPECT_EQ(s1.substr(s1.rfind(',') + 1), enable) << s1;
    EXPECT_FALSE(p().IniGet(profile, "VoiceMagic", "VoiceMagicMode").empty());
    ASSERT_TRUE(p().StartAgain().has_value());
    p().ShowFromTray();
  }
}

}  // namespace
}  // namespace e2e
