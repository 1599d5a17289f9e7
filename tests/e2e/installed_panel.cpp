#include "tests/e2e/installed_panel.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/machine.h"
#include "platform/process.h"
#include "tests/support/host_processes.h"

namespace e2e {
namespace {

constexpr char kMainFormClass[] = "TAudioMainForm";

// The caption="..." of a control's state line.
std::string CaptionOf(const std::string& state) {
  const std::string key = "caption=\"";
  const size_t from = state.find(key);
  if (from == std::string::npos) return "";
  const size_t start = from + key.size();
  return state.substr(start, state.find('"', start) - start);
}

}  // namespace

bool Eventually(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

InstalledPanel::InstalledPanel() : pc_(FastSpec("win10-x64")) { pc_.InstallAndRestart(); }

void InstalledPanel::MakeCurrent() const {
  std::string error;
  ASSERT_TRUE(platform::UseMachine(pc_.Machine().Root(), &error)) << error;
  setenv("KV_MACHINE", pc_.Machine().Root().c_str(), 1);
  platform::SetProcessBitsForTesting(32);
}

test::ToolResult InstalledPanel::Ui(const std::vector<std::string>& args) const {
  std::vector<std::string> command{"ui", "kvpanel"};
  command.insert(command.end(), args.begin(), args.end());
  return pc_.Kv(command);
}

// A line of `kvmachine windows`: handle, pid, class, "title", state, ...
std::optional<PanelWindow> InstalledPanel::MainWindow() const {
  std::istringstream lines(pc_.Kv({"windows"}).out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string handle, className;
    PanelWindow window;
    if (!(fields >> handle >> window.pid >> className) || className != kMainFormClass) continue;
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
            const test::ToolResult result = Ui({"dialog"});
            dialog = result.out;
            return result.exitCode == 0;
          },
          seconds))
    return std::nullopt;
  return dialog;
}

void InstalledPanel::Answer(const std::string& answer) const {
  const test::ToolResult result = Ui({"answer", answer});
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

std::string InstalledPanel::Tray() const { return Ui({"tray"}).out; }

void InstalledPanel::ShowFromTray() const {
  const std::optional<PanelWindow> window = MainWindow();
  if (window && window->state == "shown") return;
  EXPECT_EQ(Kv({"tray", "dblclick", "kvpanel"}).exitCode, 0);
  EXPECT_TRUE(WaitForWindowState("shown")) << Kv({"windows"}).out;
}

std::string InstalledPanel::DeviceLabel() const {
  return CaptionOf(Ui({"state", "AudioMainForm.DeviceActiveLabel"}).out);
}

bool InstalledPanel::WaitForDeviceLabel(const std::string& caption, double seconds) const {
  return Eventually([&] { return DeviceLabel() == caption; }, seconds);
}

// Each line of the log is "<time> <pid> <program> <text>".
std::vector<std::string> InstalledPanel::LogOf(pid_t pid) const {
  std::ifstream in(pc_.Machine().Root() / "debug.log");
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
  return std::count(texts.begin(), texts.end(), text);
}

bool InstalledPanel::WaitForLogOf(pid_t pid, const std::string& text, double seconds) const {
  return Eventually([&] { return CountInLogOf(pid, text) > 0; }, seconds);
}

void InstalledPanel::Close() const {
  const test::ToolResult sent = Kv({"send-message", "WM_KVN72xxAPP_EXIT"});
  EXPECT_EQ(sent.exitCode, 0) << sent.err;
  EXPECT_TRUE(Eventually([&] { return test::ProgramsOf(pc_.Machine().Root(), "kvpanel.exe").empty(); }))
      << "the panel did not end";
}

std::optional<PanelWindow> InstalledPanel::Restart(const std::vector<std::string>& args) const {
  Close();
  std::vector<std::string> command{"run", kInstalledPanel};
  command.insert(command.end(), args.begin(), args.end());
  const test::ToolResult run = Kv(command);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::optional<PanelWindow> window;
  const bool activated = Eventually([&] {
    window = MainWindow();
    return window && CountInLogOf(window->pid, "FormActivate") > 0;
  });
  EXPECT_TRUE(activated) << Kv({"windows"}).out;
  return activated ? window : std::nullopt;
}

}  // namespace e2e
