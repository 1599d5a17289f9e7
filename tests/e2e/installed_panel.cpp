/*
 * Drives the control panel installed on a packaged test machine, for the end-to-end tests. The
 * constructor installs it and restarts the machine; after that the methods run `kvmachine`
 * commands through `pc_` and pick the answers out of their text. Window and control state is not
 * cached: each query runs its command again, and waits poll such queries through Eventually. Most
 * failures are recorded as gtest expectations, so a helper may still return a value after one. The
 * free functions at the end split state lines, lists and device dumps.
 */
#include "tests/e2e/installed_panel.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/machine.h"
#include "platform/process.h"
#include "tests/support/host_processes.h"

namespace e2e {
namespace {

// Part of the install path, the host path and the profile path alike, so it must match the folder
// the installer creates.
constexpr char kInstallFolderName[] = "KVN 72xx Audio";
constexpr char kMainFormClass[] = "TAudioMainForm";

// Looks at processes rather than windows, so a panel that has closed its window but not yet ended
// still counts as running.
bool PanelRuns(const PackagedMachine& pc) {
  return !test::ProgramsOf(pc.Machine().Root(), "kvpanel").empty();
}

}  // namespace

// Tests `done` before the deadline, so it runs at least once even with 0 seconds. The time is
// checked only between calls, and a slow `done` can overrun it.
bool Eventually(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// On 64-bit Windows the panel is under "Program Files (x86)". `folder_` ends in a backslash so
// that a file name can be appended directly. A fatal gtest failure during the installation does
// not stop the constructor, so a test should check HasFatalFailure afterwards.
InstalledPanel::InstalledPanel(const platform::MachineSpec& spec)
    : pc_(spec),
      folder_(std::string(spec.is64Bit ? "C:\\Program Files (x86)\\" : "C:\\Program Files\\") +
              kInstallFolderName + "\\") {
  pc_.InstallAndRestart();
}

// The same folder as `folder_`, seen from the host's file system; the two must change together.
fs::path InstalledPanel::HostFolder() const {
  return pc_.DriveC() / (pc_.Is64Bit() ? "Program Files (x86)" : "Program Files") / kInstallFolderName;
}

std::string InstalledPanel::UserConfig() const {
  // A 32-bit machine may have either profile layout, so the presence of a Users folder decides. A
  // 64-bit machine is taken to have Users.
  const std::string profile = pc_.Is64Bit() || fs::exists(pc_.DriveC() / "Users")
                                  ? "C:\\Users\\User\\AppData\\Roaming\\"
                                  : "C:\\Documents and Settings\\User\\Application Data\\";
  return profile + kInstallFolderName + "\\AudioConfig.cfg";
}

// `args` must not be empty, as the failure message names its first entry. The output is returned
// even when the command failed.
std::string InstalledPanel::Ui(const std::vector<std::string>& args) const {
  std::vector<std::string> command = {"ui", "kvpanel"};
  command.insert(command.end(), args.begin(), args.end());
  const test::ToolResult result = pc_.Kv(command);
  EXPECT_EQ(result.exitCode, 0) << args.front() << ": " << result.err;
  return result.out;
}

std::string InstalledPanel::State(const std::string& name) const { return Ui({"state", name}); }

void InstalledPanel::ChooseMenu(const std::string& item) const { Ui({"menu", item}); }

std::string InstalledPanel::IniGet(const std::string& file, const std::string& section,
                                   const std::string& key) const {
  const test::ToolResult result = pc_.Kv({"ini", "get", file, section, key});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The command ends its output with a line break, which is not part of the value: "1\r\n" becomes
  // "1". Trailing spaces are kept.
  std::string value = result.out;
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

void InstalledPanel::IniSet(const std::string& file, const std::string& section, const std::string& key,
                            const std::string& value) const {
  const test::ToolResult result = pc_.Kv({"ini", "set", file, section, key, value});
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

void InstalledPanel::Restart() {
  ChooseMenu("CloseMenu");
  // Its process, not only its window: until the process has ended, its
  // single-instance mark makes the next start a second instance.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (PanelRuns(pc_) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The loop also ends at its deadline, so the process is checked again to tell the two cases
  // apart.
  ASSERT_FALSE(PanelRuns(pc_)) << "the panel did not end from its Close menu";
  pc_.Start(folder_ + "kvpanel.exe");
  // The program started here only passes the request to the service and exits, so its end does not
  // mean that the panel is up. The waits below cover that.
  ASSERT_EQ(pc_.Wait(), 0) << "the relay through the service";
  ASSERT_TRUE(pc_.WaitForState("AudioMainForm", "windowstate=wsNormal")) << pc_.Kv({"windows"}).out;
  // The form answers automation before its window is made.
  ASSERT_TRUE(Eventually([&] { return MainWindow().has_value(); }, 30)) << pc_.Kv({"windows"}).out;
}

// Points this test process at the machine, and through KV_MACHINE also any child it starts. It
// then counts as a 32-bit process. These settings last beyond this object, for as long as the
// process runs.
void InstalledPanel::MakeCurrent() const {
  std::string error;
  ASSERT_TRUE(platform::UseMachine(pc_.Machine().Root(), &error)) << error;
  setenv("KV_MACHINE", pc_.Machine().Root().c_str(), 1);
  platform::SetProcessBitsForTesting(32);
}

// A line of `kvmachine windows`: handle, pid, class, "title", state, ...
std::optional<PanelWindow> InstalledPanel::MainWindow() const {
  std::istringstream lines(pc_.Kv({"windows"}).out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string handle, className;
    PanelWindow window;
    // Lines that do not parse and windows of other classes are skipped; the first main form wins.
    if (!(fields >> handle >> window.pid >> className) || className != kMainFormClass) continue;
    // The title may contain spaces, so the state is read after its closing quote and not as the
    // fifth word. In `7 42 TAudioMainForm "My Audio" shown` the second quote ends the title and
    // the next word is "shown".
    const size_t titleEnd = line.find('"', line.find('"') + 1);
    std::istringstream(line.substr(titleEnd + 1)) >> window.state;
    return window;
  }
  return std::nullopt;
}

bool InstalledPanel::WaitForWindowState(const std::string& state, double seconds) const {
  return Eventually(
      [&] {
        const std::optional<PanelWindow> window = MainWindow();
        // No window at all counts as not there yet, so this also waits for one to appear.
        return window && window->state == state;
      },
      seconds);
}

void InstalledPanel::Click(const std::string& control) const {
  const test::ToolResult result = Kv({"click", "kvpanel", control});
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

std::optional<std::string> InstalledPanel::WaitForDialog(double seconds) const {
  std::string dialog;
  if (!Eventually(
          [&] {
            // Calls Kv rather than Ui, because the command fails while no dialog is open and Ui
            // would record each such try as a test failure.
            const test::ToolResult result = Kv({"ui", "kvpanel", "dialog"});
            dialog = result.out;
            return result.exitCode == 0;
          },
          seconds))
    return std::nullopt;
  return dialog;
}

void InstalledPanel::ShowFromTray() const {
  const std::optional<PanelWindow> window = MainWindow();
  // The tray icon is double-clicked only when the window is hidden, minimized or missing.
  if (window && window->state == "shown") return;
  EXPECT_EQ(Kv({"tray", "dblclick", "kvpanel"}).exitCode, 0);
  EXPECT_TRUE(WaitForWindowState("shown")) << Kv({"windows"}).out;
}

std::string InstalledPanel::DeviceLabel() const {
  return Field(State("AudioMainForm.DeviceActiveLabel"), "caption");
}

bool InstalledPanel::WaitForDeviceLabel(const std::string& caption, double seconds) const {
  return Eventually([&] { return DeviceLabel() == caption; }, seconds);
}

// Each line of the log is "<time> <pid> <program> <text>".
std::vector<std::string> InstalledPanel::LogOf(pid_t pid) const {
  std::ifstream in(pc_.Machine().Root() / "debug.log");
  // The spaces on both sides keep pid 42 from matching 421, and comparing at the first space
  // ignores the same number later in the text. In "0.5 42 kvpanel FormActivate" the mark matches
  // at 3, the program's name ends at 14 and the text starts at 15.
  const std::string mark = " " + std::to_string(pid) + " ";
  std::vector<std::string> texts;
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(' ');
    if (at == std::string::npos || line.compare(at, mark.size(), mark) != 0) continue;
    const size_t text = line.find(' ', at + mark.size());
    texts.push_back(text == std::string::npos ? "" : line.substr(text + 1));
  }
  return texts;
}

long InstalledPanel::CountInLogOf(pid_t pid, const std::string& text) const {
  const std::vector<std::string> texts = LogOf(pid);
  // Counts lines whose whole text equals `text`; a line that merely contains it does not count.
  return std::count(texts.begin(), texts.end(), text);
}

void InstalledPanel::Close() const {
  const test::ToolResult sent = Kv({"send-message", "WM_KVN72xxAPP_EXIT"});
  EXPECT_EQ(sent.exitCode, 0) << sent.err;
  // Waits for the process to end, as StartAgain relies on no earlier panel being left.
  EXPECT_TRUE(Eventually([&] { return test::ProgramsOf(pc_.Machine().Root(), "kvpanel.exe").empty(); }))
      << "the panel did not end";
}

std::optional<PanelWindow> InstalledPanel::StartAgain(const std::vector<std::string>& args) const {
  Close();
  std::vector<std::string> command{"run", kInstalledPanel};
  command.insert(command.end(), args.begin(), args.end());
  const test::ToolResult run = Kv(command);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::optional<PanelWindow> window;
  const bool activated = Eventually([&] {
    window = MainWindow();
    // A window alone is not enough: the form must also have logged its activation. Looking under
    // the window's own pid leaves out activations that earlier panels logged.
    return window && CountInLogOf(window->pid, "FormActivate") > 0;
  });
  EXPECT_TRUE(activated) << Kv({"windows"}).out;
  return activated ? window : std::nullopt;
}

// Judges a button by the name of the image it shows, not by a state of its own.
bool ShowsDown(const InstalledPanel& panel, const std::string& control) {
  return Field(panel.State(control), "source").find("Down") != std::string::npos;
}

std::map<int, int> Registers(const InstalledPanel& panel) {
  std::map<int, int> registers;
  std::istringstream lines(panel.Kv({"device", "dump"}).out);
  for (std::string line; std::getline(lines, line);) {
    unsigned address = 0, value = 0;
    // Both numbers must be read for a line to count: "register 0x0124 = 0x42" gives key 292 and
    // value 66. The dump is not split by device, so if an address occurs twice the later line
    // wins.
    if (std::sscanf(line.c_str(), " register 0x%x = 0x%x", &address, &value) == 2)
      registers[static_cast<int>(address)] = static_cast<int>(value);
  }
  return registers;
}

std::string DumpLine(const InstalledPanel& panel, const std::string& text) {
  std::istringstream lines(panel.Kv({"device", "dump"}).out);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(text);
    // Drops whatever stands before the match, so the result starts with `text`. No match gives an
    // empty string.
    if (at != std::string::npos) return line.substr(at);
  }
  return "";
}

std::string ChooseFile(const InstalledPanel& panel, const std::string& button, const std::string& name) {
  panel.Click(button);
  const std::optional<std::string> dialog = panel.WaitForDialog(10);
  EXPECT_TRUE(dialog.has_value()) << button << " opened no dialog";
  if (!dialog) return "";
  // The name is joined to the folder the dialog reports, so the file is chosen from where the
  // dialog opened.
  panel.Ui({"answer", "ok", Field(*dialog, "folder") + "\\" + name});
  panel.State("AudioMainForm");  // answered once the panel has acted on the choice
  return *dialog;
}

std::string Field(const std::string& state, const std::string& key) {
  // The leading space keeps "state" from matching inside "windowstate=". It also means that a key
  // at the very start of the text is not found.
  const std::string mark = " " + key + "=";
  size_t at = state.find(mark);
  if (at == std::string::npos) return "";
  at += mark.size();
  // Quoted values lose their quotes and may hold spaces, bracketed ones keep their brackets, and
  // bare ones end at a space or line break. A bare value at the very end runs to the end of the
  // text.
  if (state[at] == '"') return state.substr(at + 1, state.find('"', at + 1) - at - 1);
  if (state[at] == '[') return state.substr(at, state.find(']', at) - at + 1);
  return state.substr(at, state.find_first_of(" \n", at) - at);
}

int IntField(const std::string& state, const std::string& key) {
  const std::string value = Field(state, key);
  EXPECT_FALSE(value.empty()) << key << " in " << state;
  // A missing field fails the test and gives -1. A value that does not start with a number makes
  // std::stoi throw.
  return value.empty() ? -1 : std::stoi(value);
}

std::vector<std::string> Items(const std::string& value) {
  std::vector<std::string> items;
  std::stringstream in(value);
  for (std::string item; std::getline(in, item, ',');) items.push_back(item);
  // getline yields nothing after a final comma, so the empty last item is added by hand: "a,b,"
  // gives three items, while an empty value gives none.
  if (!value.empty() && value.back() == ',') items.emplace_back();
  return items;
}

// Undoes Items, except that a single empty item becomes an empty string, which Items reads as no
// items.
std::string JoinItems(const std::vector<std::string>& items) {
  std::string value;
  for (size_t i = 0; i < items.size(); ++i) value += (i ? "," : "") + items[i];
  return value;
}

}  // namespace e2e
