// The automation channel of a running program: a Unix socket at
// <machine>/run/ui-<pid>.sock that takes one request line per connection and
// answers "ok" (plus result lines) or "error: <why>". Fields of a request
// are separated by tabs:
//   click CONTROL | dblclick CONTROL | drag CONTROL DX DY
//   press CONTROL [X Y] | move CONTROL X Y | release CONTROL [X Y]
//   state CONTROL | forms | screenshot FORM HOSTPATH.png
//   render WINDOW HOSTPATH.png [active] (a form's whole window by its
//   session handle, "0x00010012", as a picture of the screen shows it)
//   menu ITEM (name or caption) | tray dblclick|rightclick
//   dialog (the open dialog) | answer ok|cancel|abort|retry|ignore|yes|no [FILE or $BBGGRR]
//   select COMBOBOX ITEM | set TRACKBAR POSITION (as a person moves it: OnChange once)
// CONTROL is "Control", "Form.Control" or "#TAG" (see automation.h); FORM
// may be empty for the active form. Input is queued to the GUI thread as a
// user's would be, so a click that opens a modal dialog does not block the
// caller; state and screenshot wait for what was queued before them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace ui {

class TApplication;

class AutomationServer {
 public:
  // nullptr when the program runs on no machine or the socket cannot be made.
  static std::unique_ptr<AutomationServer> Start(TApplication& app);
  ~AutomationServer();

  // The socket path a program with this process id listens on.
  static std::filesystem::path SocketPath(const std::filesystem::path& runDir, int pid);
  // Runs one request line on the GUI thread and returns the answer text.
  // Input (a click, a drag, a menu item) is posted to the GUI thread, or,
  // with `input`, handed back for the caller to post once it has answered.
  static std::string Handle(const std::string& request, std::function<void()>* input = nullptr);

 private:
  AutomationServer(int fd, std::filesystem::path path);
  void Serve();
  int fd_;
  std::filesystem::path path_;
  std::thread thread_;
};

}  // namespace ui
