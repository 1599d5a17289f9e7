/*
 * Answers one-line requests on a Unix socket, so that another process can inspect and operate the
 * running program. The server's own thread takes one client at a time, reads a line and passes it
 * to Handle, which has RunOnGuiThread look at it on the GUI thread through Send. Queries are
 * answered there; mouse, menu, tray and selection input is only checked and comes back as the word
 * "queue". Handle then builds the task with InputTask, and Serve posts it after the answer has
 * gone out. The server thread reaches the forms only through Send and Post.
 */
#include "ui/automation_server.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

#include "base/text.h"
#include "platform/machine.h"
#include "ui/application.h"
#include "ui/automation.h"
#include "ui/dialogs.h"
#include "ui/std_controls.h"
#include "ui/sysutils.h"

namespace ui {
namespace {

// Splitting at tabs lets names and paths contain spaces. An empty field in the middle is kept, so
// "screenshot", two tabs and a file name gives an empty form name, which means the active form. An
// empty field at the end is dropped, and an empty line gives no fields at all.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

std::optional<TPoint> PointAt(const std::vector<std::string>& f, size_t at) {
  // One number alone counts as no point, which for a click means the centre.
  if (f.size() < at + 2) return std::nullopt;
  return TPoint{StrToInt(base::Utf8ToWide(f[at])), StrToInt(base::Utf8ToWide(f[at + 1]))};
}

// Input runs later on the GUI thread: its target is looked up again then.
std::function<void()> InputTask(const std::vector<std::string>& f) {
  // f[1] exists because RunOnGuiThread queues no request with fewer than two fields. The tasks
  // capture copies, since they run after the request's fields are gone.
  const std::wstring path = base::Utf8ToWide(f[1]);
  const std::string command = f[0];
  if (command == "menu") {
    return [path] {
      if (TMenuItem* item = automation::FindMenuItem(path)) item->Click();
    };
  }
  if (command == "tray") {
    // For tray the second field is the kind of click, not a name. RunOnGuiThread lets only
    // dblclick and rightclick through, so anything else here is a right click.
    const auto click =
        path == L"dblclick" ? platform::NotifyIconClick::DoubleClick : platform::NotifyIconClick::RightClick;
    return [click] {
      if (TTrayIcon* tray = automation::FindTrayIcon()) automation::ClickTrayIcon(*tray, click);
    };
  }
  if (command == "select") {
    return [path, item = base::Utf8ToWide(f[2])] {
      auto* combo = dynamic_cast<TComboBox*>(automation::FindAnyControl(path));
      if (!combo) return;
      const auto& items = combo->Items();
      // The index is worked out when the task runs, because the list may have changed since the
      // check; an item that has gone by then selects nothing. In a list of A, B, C the text "B"
      // gives index 1.
      const auto found = std::find(items.begin(), items.end(), item);
      if (found != items.end()) combo->UserSelect(static_cast<int>(found - items.begin()));
    };
  }
  if (command == "set") {
    return [path, position = StrToInt(base::Utf8ToWide(f[2]))] {
      if (auto* track = dynamic_cast<TTrackBar*>(automation::FindAnyControl(path)))
        track->SetPosition(position);
    };
  }
  // Read while the task is being built, so a bad number throws inside Handle and not later in the
  // message loop.
  const std::optional<TPoint> point = PointAt(f, 2);
  return [command, path, point] {
    TControl* control = automation::FindAnyControl(path);
    if (!control) return;
    if (command == "click") automation::Click(*control, point);
    if (command == "dblclick") automation::DoubleClick(*control, point);
    // For a drag the two numbers are the distance to move, not a place. Reading point without a
    // test here and for move relies on RunOnGuiThread having demanded four fields for both.
    if (command == "drag") automation::Drag(*control, point->X, point->Y);
    if (command == "press") automation::Press(*control, point);
    if (command == "move") automation::Move(*control, *point);
    if (command == "release") automation::Release(*control, point);
  };
}

const char* KindName(DialogKind kind) {
  switch (kind) {
    case DialogKind::MessageBox:
      return "messagebox";
    case DialogKind::OpenFile:
      return "open";
    case DialogKind::SaveFile:
      return "save";
    case DialogKind::Color:
      return "color";
  }
  return "";
}

std::string DescribeDialog() {
  // Asks whichever dialog service is set at the moment, so dialogs replaced through SetDialogs are
  // described too.
  const std::optional<DialogRecord> open = Application().Dialogs().OpenDialog();
  if (!open) return "error: no dialog is open\n";
  std::ostringstream out;
  out << "ok\nkind=" << KindName(open->kind) << " caption=\"" << base::WideToUtf8(open->caption)
      << "\" text=\"" << base::WideToUtf8(open->text) << "\" flags=" << open->flags << " file=\""
      << base::WideToUtf8(open->fileName) << "\"";
  if (open->kind == DialogKind::OpenFile || open->kind == DialogKind::SaveFile)
    out << " folder=\"" << base::WideToUtf8(open->initialDir) << "\" filter=\"" << base::WideToUtf8(open->filter) << "\"";
  out << "\n";
  return out.str();
}

// answer ok|cancel|abort|retry|ignore|yes|no [FILE or $BBGGRR]
std::string AnswerDialog(const std::vector<std::string>& f) {
  // The order follows the Windows result codes from IDOK (1) to IDNO (7), because the position
  // becomes the result: "retry" is at index 3 and gives 4, IDRETRY. Reordering the words would
  // change the answers.
  static const std::vector<std::string> words = {"ok", "cancel", "abort", "retry", "ignore", "yes", "no"};
  const auto word = f.size() >= 2 ? std::find(words.begin(), words.end(), f[1]) : words.end();
  if (word == words.end()) return "error: answer ok, cancel, abort, retry, ignore, yes or no\n";
  DialogAnswer answer;
  answer.result = static_cast<int>(word - words.begin()) + IDOK;
  // This leaves ok, retry, ignore and yes as accepting answers.
  answer.accepted = answer.result != IDCANCEL && answer.result != IDNO && answer.result != IDABORT;
  // The one optional field fills both the file name and the colour, whichever kind of dialog is
  // open: "$0000FF" is kept as text and also read as 255, while a path that is no number gives
  // colour 0.
  if (f.size() >= 3) {
    answer.fileName = base::Utf8ToWide(f[2]);
    answer.color = static_cast<TColor>(StrToIntDef(answer.fileName, 0));
  }
  return Application().Dialogs().Answer(answer) ? "ok\n" : "error: no dialog is open\n";
}

// select COMBOBOX ITEM: the item is named by its text, as a person sees it.
std::string CheckSelection(TControl& control, const std::vector<std::string>& f) {
  auto* combo = dynamic_cast<TComboBox*>(&control);
  if (!combo) return "error: " + f[1] + " is not a combo box\n";
  if (f.size() != 3) return "error: usage: select COMBOBOX ITEM\n";
  const auto& items = combo->Items();
  // The comparison is exact, case included, and must stay the same as in InputTask, or an item
  // accepted here would later select nothing.
  if (std::find(items.begin(), items.end(), base::Utf8ToWide(f[2])) == items.end())
    return "error: " + f[1] + " has no item " + f[2] + "\n";
  return "queue";
}

// set TRACKBAR POSITION: a place a person can move the enabled bar's thumb to.
std::string CheckTrackPosition(TControl& control, const std::vector<std::string>& f) {
  auto* track = dynamic_cast<TTrackBar*>(&control);
  if (!track) return "error: " + f[1] + " is not a track bar\n";
  if (f.size() != 3) return "error: usage: set TRACKBAR POSITION\n";
  // The task calls SetPosition itself instead of sending mouse input, so what a person could not
  // do has to be refused here.
  if (!track->Enabled()) return "error: " + f[1] + " is disabled\n";
  const int position = StrToInt(base::Utf8ToWide(f[2]));
  // Both ends are allowed: with a range of 0 to 10, 0 and 10 pass and 11 is refused.
  if (position < track->Min() || position > track->Max()) {
    return "error: " + f[1] + " goes from " + std::to_string(track->Min()) + " to " +
           std::to_string(track->Max()) + ", not " + f[2] + "\n";
  }
  return "queue";
}

// state NAME: a control, else a form, else a tray icon, else a menu item of that name.
std::string StateOf(const std::string& name) {
  // The order decides when names clash: a control hides a form of the same name. Controls in
  // hidden forms are included, unlike in the lookup for input.
  const std::wstring wide = base::Utf8ToWide(name);
  if (const TControl* control = automation::FindAnyControl(wide, true))
    return "ok\n" + automation::DescribeState(*control) + "\n";
  if (const TForm* form = automation::FindForm(wide)) return "ok\n" + automation::DescribeState(*form) + "\n";
  if (const TTrayIcon* tray = automation::FindTrayIcon(wide))
    return "ok\n" + automation::DescribeState(*tray) + "\n";
  if (const TMenuItem* item = automation::FindMenuItem(wide))
    return "ok\n" + automation::DescribeState(*item) + "\n";
  return "error: no control " + name + "\n";
}

// render WINDOW FILE [active]
std::string RenderWindow(const std::vector<std::string>& f) {
  if (f.size() < 3 || f.size() > 4 || (f.size() == 4 && f[3] != "active"))
    return "error: usage: render WINDOW FILE [active]\n";
  // Going through uint32_t keeps a number that was read as negative from being sign-extended to
  // pointer width: -1 becomes 0xFFFFFFFF. Text that is no number becomes 0, which is refused as no
  // window.
  const auto number = static_cast<uintptr_t>(static_cast<uint32_t>(StrToIntDef(base::Utf8ToWide(f[1]), 0)));
  TForm* form = number ? automation::FindFormByWindow(reinterpret_cast<HWND>(number)) : nullptr;
  if (!form) return "error: no form has the window " + f[1] + "\n";
  return automation::ScreenshotWindow(*form, f[2], f.size() == 4)
             ? "ok\n"
             : "error: cannot render the window to " + f[2] + "\n";
}

// Returns either the finished answer or "queue" for input that passed its checks. Input is not run
// here because Send waits for this function: a click that opens a modal dialog would hold up the
// answer until the dialog closed, and the client could not go on to answer it.
std::string RunOnGuiThread(const std::vector<std::string>& f) {
  const std::string& command = f[0];
  if (command == "dialog") return DescribeDialog();
  if (command == "menu") {
    if (f.size() != 2) return "error: usage: menu ITEM\n";
    if (!automation::FindMenuItem(base::Utf8ToWide(f[1]))) return "error: no menu item " + f[1] + "\n";
    return "queue";
  }
  if (command == "tray") {
    if (f.size() > 2 || (f.size() == 2 && f[1] != "dblclick" && f[1] != "rightclick"))
      return "error: usage: tray [dblclick|rightclick]\n";
    const TTrayIcon* tray = automation::FindTrayIcon();
    if (!tray) return "error: the program has no tray icon\n";
    // Without a second field the request is a query and works for a hidden icon too; only a click
    // needs the icon visible.
    if (f.size() == 1) return "ok\n" + automation::DescribeState(*tray) + "\n";
    if (!tray->Visible()) return "error: the tray icon is hidden\n";
    return "queue";
  }
  if (command == "answer") return AnswerDialog(f);
  if (command == "forms") {
    std::string out = "ok\n";
    for (TForm* form : Application().Forms()) out += automation::DescribeState(*form) + "\n";
    return out;
  }
  if (command == "screenshot") {
    if (f.size() != 3) return "error: usage: screenshot FORM FILE\n";
    TForm* form = automation::FindForm(base::Utf8ToWide(f[1]));
    if (!form)
      return f[1].empty() ? "error: no active or main form\n" : "error: no form named " + f[1] + "\n";
    return automation::Screenshot(*form, f[2]) ? "ok\n" : "error: cannot render the form to " + f[2] + "\n";
  }
  if (command == "render") return RenderWindow(f);
  // The requests above have their own checks because they can come without a control. From here on
  // f[1] is read as a name, so a single unknown word is told that it needs a control.
  if (f.size() < 2) return "error: " + command + " needs a control\n";
  if (command == "state") return StateOf(f[1]);
  // Called without orHidden, so a bare name that exists only in a hidden form gets "no control",
  // although state would find it.
  TControl* control = automation::FindAnyControl(base::Utf8ToWide(f[1]));
  if (!control) return "error: no control " + f[1] + "\n";
  if (command == "select") return CheckSelection(*control, f);
  if (command == "set") return CheckTrackPosition(*control, f);
  const bool needsPoint = command == "drag" || command == "move";
  const bool known =
      needsPoint || command == "click" || command == "dblclick" || command == "press" || command == "release";
  if (!known) return "error: unknown request " + command + "\n";
  // Click, double-click, press and release may leave the point out; a drag or a move has no
  // meaning without one.
  if (needsPoint && f.size() != 4) return "error: " + command + " needs two numbers\n";
  return "queue";
}

}  // namespace

// Process 1234 gets ui-1234.sock; the process id keeps programs that share a run directory apart.
std::filesystem::path AutomationServer::SocketPath(const std::filesystem::path& runDir, int pid) {
  return runDir / ("ui-" + std::to_string(pid) + ".sock");
}

// With `input` given, the caller receives the task and has to post it; without it, Handle posts
// the task itself. The task is left unset for queries and errors.
std::string AutomationServer::Handle(const std::string& request, std::function<void()>* input) {
  const std::vector<std::string> fields = SplitFields(request);
  if (fields.empty()) return "error: empty request\n";
  std::string answer;
  try {
    // Capturing by reference works because Send returns only after the task has run or the
    // application has ended.
    if (!Application().Send([&] { answer = RunOnGuiThread(fields); }))
      return "error: the program is ending\n";
    if (answer == "queue") {
      // "queue" is internal and is replaced by "ok" or an error before the client sees it. If a
      // coordinate is not a number, InputTask throws, nothing is posted and the client gets the
      // conversion error.
      std::function<void()> task = InputTask(fields);
      if (input) {
        *input = std::move(task);
      } else {
        Application().Post(std::move(task));
      }
      answer = "ok\n";
    }
  } catch (const EConvertError& error) {
    answer = "error: " + base::WideToUtf8(error.Message()) + "\n";
  }
  return answer;
}

// Returns nullptr when there is no machine, the path is too long or the socket cannot be set up;
// the program then has no automation channel. The socket is already listening when the constructor
// starts the thread.
std::unique_ptr<AutomationServer> AutomationServer::Start(TApplication&) {
  const platform::Machine* machine = platform::CurrentMachine();
  if (!machine) return nullptr;
  const std::filesystem::path path = SocketPath(machine->RunDir(), getpid());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path exactly as long as sun_path is refused too, as strcpy also needs room for the
  // terminating zero.
  if (path.string().size() >= sizeof(address.sun_path)) return nullptr;
  std::strcpy(address.sun_path, path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  // A socket file left behind by an earlier process with the same id would make bind fail.
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<AutomationServer>(new AutomationServer(fd, path));
}

// Members are initialised in the order of their declaration, so fd_ has to be declared before
// thread_: Serve uses it as soon as the thread starts.
AutomationServer::AutomationServer(int fd, std::filesystem::path path)
    : fd_(fd), path_(std::move(path)), thread_([this] { Serve(); }) {}

AutomationServer::~AutomationServer() {
  shutdown(fd_, SHUT_RDWR);  // wakes accept()
  // Also waits for a request still being handled, so a Send it is waiting in must be able to
  // finish or return false. The descriptor is closed only afterwards, or its number could be
  // reused while Serve still accepts on it.
  thread_.join();
  close(fd_);
  unlink(path_.c_str());
}

void AutomationServer::Serve() {
  for (;;) {
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      // A signal only interrupts the wait. Any other failure, such as the one the destructor's
      // shutdown causes, ends the thread.
      if (errno == EINTR) continue;
      return;
    }
    // Each connection carries one request. It ends at the newline, which is dropped, or where the
    // client stops sending, so a last line without a newline still counts.
    std::string request;
    char c;
    while (read(client, &c, 1) == 1 && c != '\n') request += c;
    std::function<void()> input;
    const std::string answer = Handle(request, &input);
    // write may take only part of the answer, so each round goes on from what has been sent.
    for (size_t done = 0; done < answer.size();) {
      const ssize_t n = write(client, answer.data() + done, answer.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(client);
    // Queued only once answered: a click may end the program (Finish, Exit).
    if (input) Application().Post(std::move(input));
  }
}

}  // namespace ui
