// The package installed on a machine and the control panel that the logon
// started after the setup's restart, used as a person uses it through
// kvmachine: read a control's or a menu's state, choose menu items, click,
// answer its message boxes, look at the screen and the main window's place
// in the session, edit the installed files, read its debug output, start
// the panel again.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/packaged_machine.h"

namespace e2e {

inline constexpr char kInstalledPanel[] = "C:\\Program Files (x86)\\KVN 72xx Audio\\kvpanel.exe";
// The serial number of the machine's headset, which `kvmachine unplug|plug --serial` take.
inline constexpr char kHeadsetSerial[] = "KV721F-0001";

// Polls (real time) until `done` holds; false after `seconds`.
bool Eventually(const std::function<bool()>& done, double seconds = 30);

// The main window as `kvmachine windows` lists it.
struct PanelWindow {
  pid_t pid = 0;
  std::string state;  // hidden, shown, minimised or maximised
};

class InstalledPanel {
 public:
  // Installs in English and restarts; the panel then sits in the tray.
  explicit InstalledPanel(const platform::MachineSpec& spec);

  PackagedMachine& Pc() { return pc_; }
  const PackagedMachine& Pc() const { return pc_; }
  test::ToolResult Kv(const std::vector<std::string>& args) const { return pc_.Kv(args); }
  // Makes the test process a 32-bit program of this machine again, after
  // another test's machine has taken that place.
  void MakeCurrent() const;

  // The install folder as the machine names it ("C:\...\KVN 72xx Audio\")
  // and as a host path.
  const std::string& Folder() const { return folder_; }
  fs::path HostFolder() const;
  // The per-user copy of the configuration, which keeps the user's choices.
  std::string UserConfig() const;

  // `kvmachine ui kvpanel state NAME` (a control, form, tray icon or menu item).
  std::string State(const std::string& name) const;
  // `kvmachine ui kvpanel menu ITEM`: the item clicked, by name or caption.
  void ChooseMenu(const std::string& item) const;
  // `kvmachine ui kvpanel ...`, expecting success; returns what it printed.
  std::string Ui(const std::vector<std::string>& args) const;

  // `kvmachine ini get|set` on a file of the machine.
  std::string IniGet(const std::string& file, const std::string& section, const std::string& key) const;
  void IniSet(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value) const;

  // A click on a control of the panel, as a person clicks it.
  void Click(const std::string& control) const;
  // The panel's open message box, waiting up to `seconds`; nullopt if none came.
  std::optional<std::string> WaitForDialog(double seconds) const;

  std::optional<PanelWindow> MainWindow() const;
  bool WaitForWindowState(const std::string& state, double seconds = 30) const;
  // Shows the main window with a double click on the tray icon, unless it is shown.
  void ShowFromTray() const;
  // The device-state label's caption.
  std::string DeviceLabel() const;
  bool WaitForDeviceLabel(const std::string& caption, double seconds = 30) const;

  // The texts the program with host process id `pid` wrote to the debug log.
  std::vector<std::string> LogOf(pid_t pid) const;
  // How many of those texts are exactly `text`.
  long CountInLogOf(pid_t pid, const std::string& text) const;

  // Closes the panel from its menu and starts it as the desktop shortcut
  // does (through the service); it then shows its window.
  void Restart();
  // Ends the running panel as the setup program does.
  void Close() const;
  // Closes the panel as the setup program does and starts it again with
  // `kvmachine run kvpanel.exe ARGS` (a user's start or, with "-boot", the
  // logon's); returns its main window once the window has been activated.
  std::optional<PanelWindow> StartAgain(const std::vector<std::string>& args = {}) const;

 private:
  PackagedMachine pc_;
  std::string folder_;
};

// Whether `control` shows its Down picture (a switch that is on).
bool ShowsDown(const InstalledPanel& panel, const std::string& control);
// The registers the chip was written, by address ("register 0xADDR = 0xVALUE"
// lines of `kvmachine device dump`).
std::map<int, int> Registers(const InstalledPanel& panel);
// The first line of `kvmachine device dump` containing `text`, from that
// text on; empty when no line contains it.
std::string DumpLine(const InstalledPanel& panel, const std::string& text);
// A click on `button` and the file dialog it opens answered with `name` in
// the folder the dialog opened in; the dialog's description, empty when
// none opened.
std::string ChooseFile(const InstalledPanel& panel, const std::string& button, const std::string& name);

// One installed panel for all the tests of a suite `Suite`, made in its
// first test rather than in the suite's set-up, so that a failed
// installation fails that test instead of skipping the suite. After the
// installation `Suite::Prepare(panel)` readies it (shows the window, adds
// files and restarts it, …); a fatal failure there fails every test. Each
// test starts with the test process as a program of that panel's machine.
template <class Suite>
class SharedPanelTest : public testing::Test {
 protected:
  static void TearDownTestSuite() { panel_.reset(); }
  void SetUp() override {
    if (!panel_) {
      panel_ = std::make_unique<InstalledPanel>(FastSpec("win10-x64"));
      if (!HasFatalFailure()) Suite::Prepare(*panel_);
      ready_ = !HasFatalFailure();
    }
    ASSERT_TRUE(ready_) << "the panel was not installed and started";
    panel_->MakeCurrent();
  }
  static InstalledPanel& p() { return *panel_; }
  // The panel takes a click or drag after it answered; the next request it
  // answers comes after it.
  static void Settle() { p().State("AudioMainForm"); }
  static void Click(const std::string& control) {
    p().Click(control);
    Settle();
  }
  // A press on `control`, the mouse moved `dy` rows down, the release.
  static void Drag(const std::string& control, int dy) {
    const test::ToolResult result = p().Kv({"drag", "kvpanel", control, "0", std::to_string(dy)});
    EXPECT_EQ(result.exitCode, 0) << control << ": " << result.err;
    Settle();
  }
  static bool Down(const std::string& control) { return ShowsDown(p(), control); }

 private:
  static inline std::unique_ptr<InstalledPanel> panel_;
  static inline bool ready_ = false;
};

// The value of `key` in a state line: a quoted value without its quotes, a
// bracketed list as it stands, else the text up to the next space; empty
// when the key is missing.
std::string Field(const std::string& state, const std::string& key);
int IntField(const std::string& state, const std::string& key);

// The comma-separated items of an INI value (no quoting).
std::vector<std::string> Items(const std::string& value);
std::string JoinItems(const std::vector<std::string>& items);

}  // namespace e2e
