// The package installed on a fresh machine whose restart started the control
// panel at logon, and the running panel as a person meets it: its main
// window's place in the session, its tray icon, its controls, its debug
// output, and a new start through the service.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/packaged_machine.h"

namespace e2e {

inline constexpr char kInstalledPanel[] = "C:\\Program Files (x86)\\KVN 72xx Audio\\kvpanel.exe";

// Polls (real time) until `done` holds; false after `seconds`.
bool Eventually(const std::function<bool()>& done, double seconds = 30);

// The main window as `kvmachine windows` lists it.
struct PanelWindow {
  pid_t pid = 0;
  std::string state;  // hidden, shown, minimised or maximised
};

class InstalledPanel {
 public:
  // Installs in English on 64-bit Windows 10 and restarts the machine.
  InstalledPanel();

  const PackagedMachine& Pc() const { return pc_; }
  // Makes the test process a 32-bit program of this machine again, after
  // another test's machine has taken that place.
  void MakeCurrent() const;
  test::ToolResult Kv(const std::vector<std::string>& args) const { return pc_.Kv(args); }
  // `kvmachine ui kvpanel ARGS...`.
  test::ToolResult Ui(const std::vector<std::string>& args) const;

  std::optional<PanelWindow> MainWindow() const;
  bool WaitForWindowState(const std::string& state, double seconds = 30) const;
  // A click on a control of the panel, as a person clicks it.
  void Click(const std::string& control) const;
  // The panel's open message box, waiting up to `seconds`; nullopt if none came.
  std::optional<std::string> WaitForDialog(double seconds) const;
  void Answer(const std::string& answer) const;

  // The tray icon's state line (`kvmachine ui kvpanel tray`).
  std::string Tray() const;
  // Shows the main window with a double click on the tray icon, unless it is shown.
  void ShowFromTray() const;

  // The device-state label's caption.
  std::string DeviceLabel() const;
  bool WaitForDeviceLabel(const std::string& caption, double seconds = 30) const;

  // The texts the program with host process id `pid` wrote to the debug log.
  std::vector<std::string> LogOf(pid_t pid) const;
  // How many of those texts are exactly `text`.
  long CountInLogOf(pid_t pid, const std::string& text) const;
  bool WaitForLogOf(pid_t pid, const std::string& text, double seconds = 30) const;

  // Ends the running panel as the setup program does.
  void Close() const;
  // Closes the panel and starts it again with `kvmachine run kvpanel.exe
  // ARGS` (a user's start or, with "-boot", the logon's); returns its main
  // window once the window has been activated.
  std::optional<PanelWindow> Restart(const std::vector<std::string>& args = {}) const;

 private:
  PackagedMachine pc_;
};

}  // namespace e2e
