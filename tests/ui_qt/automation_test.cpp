// kvmachine click, drag, screenshot and ui on a running program with a form.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/last_error.h"
#include "platform/session.h"
#include "tests/daemon/daemon_fixture.h"
#include "tests/support/host_files.h"
#include "tests/support/run_tool.h"

namespace {

using namespace std::chrono_literals;

// A fast machine with the programs the automation commands work on.
class AutomationMachine : public test::DaemonTest {
 protected:
  // Sets the platform variable in the test's own environment, which the programs started later
  // inherit because Launch() passes no environment of its own. The host binaries get an .exe name
  // on drive C, as the command lines below spell it. copy_file without options throws when the
  // target is there already, so a drive that holds these files makes the constructor fail.
  AutomationMachine() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const char* program : {"ui_app", "window_app"}) {
      std::filesystem::copy_file(std::filesystem::path(KV_BIN_DIR) / program,
                                 machine_.DriveC() / "Tools" / (std::string(program) + ".exe"));
    }
  }
  // The program's standard output and error go to a file ProgramOutput() reads.
  PROCESS_INFORMATION Launch(std::wstring line) {
    // Text still buffered here would land in the program's file if it were flushed while
    // descriptors 1 and 2 point there, and a test that expects an empty ProgramOutput() would
    // fail.
    std::fflush(stdout);
    std::fflush(stderr);
    // saved[0] keeps descriptor 1 and saved[1] descriptor 2, hence the index fd - 1 when they are
    // put back.
    const int saved[] = {dup(1), dup(2)};
    // O_APPEND lets both streams, and several programs launched by one test, add to the same file
    // without overwriting each other. O_CLOEXEC keeps this descriptor out of the new program; the
    // copies dup2 makes at 1 and 2 do not carry that flag and are inherited.
    const int output = open(output_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    dup2(output, 1);
    dup2(output, 2);
    PROCESS_INFORMATION process{};
    const bool started =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &process);
    // Read at once, before the dup2 and close calls that restore the descriptors can disturb it.
    const DWORD error = GetLastError();
    for (int fd : {1, 2}) {
      dup2(saved[fd - 1], fd);
      close(saved[fd - 1]);
    }
    close(output);
    // A failed start is recorded but does not stop the test: the caller then gets a zeroed
    // PROCESS_INFORMATION.
    EXPECT_TRUE(started) << error;
    return process;
  }
  std::string ProgramOutput() const { return test::ReadHostFile(output_); }
  void CloseDemoForm(const PROCESS_INFORMATION& app) {
    // Posted, not sent, so the test does not wait inside the form's window procedure; the exit
    // code checked next tells whether the program ended normally. Without a form nothing is posted
    // and Finish() still runs.
    if (HWND form = FindWindowW(L"TDemoForm", nullptr)) PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Finish(app), 0u);
  }
  test::ToolResult Kv(const std::vector<std::string>& args) {
    return test::RunKvmachineOn(machine_.Root(), args);
  }
  // Drops the exit code and the error text: a failed request shows up in the callers only as a
  // caption or field that is not found.
  std::string State(const std::string& control) { return Kv({"ui", "ui_app", "state", control}).out; }

  // machine_ belongs to the base class and is therefore built before this initialiser reads it.
  std::filesystem::path output_ = machine_.Root() / "programs.out";
};

// ui_app running, its form shown.
class AutomationTest : public AutomationMachine {
 protected:
  // A constructor cannot use ASSERT macros, so running out of the 30 seconds passes silently here.
  // That is why the tests that need the form begin with ASSERT_TRUE(Ready()).
  AutomationTest() {
    app_ = Launch(L"C:\\Tools\\ui_app.exe");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && !Ready()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Runs before the base fixture goes, so the machine is still there while the program closes. A
  // program that exits with another code than 0 fails the test even here.
  ~AutomationTest() override { CloseDemoForm(app_); }
  // An answer about a label proves both that the program takes requests and that its form is
  // loaded.
  bool Ready() { return Kv({"ui", "ui_app", "state", "TitleLabel", "--timeout", "1"}).exitCode == 0; }
  // Runs `args` until what they print holds `text` (input is queued to the
  // program, so its effect shows a moment later); the last output.
  std::string Eventually(const std::vector<std::string>& args, const std::string& text) {
    std::string out;
    // Each try runs the tool anew, and after 500 misses the last output comes back without an
    // error, so callers have to look for their text again. An empty `text` is found at once and
    // gives an empty result without running anything.
    for (int i = 0; i < 500 && out.find(text) == std::string::npos; ++i) out = Kv(args).out;
    return out;
  }

  PROCESS_INFORMATION app_{};
};

TEST_F(AutomationTest, SessionSeesTheApplicationAndFormWindows) {
  const test::ToolResult windows = Kv({"windows"});
  EXPECT_NE(windows.out.find("TApplication  \"ui_app\""), std::string::npos) << windows.out;
  EXPECT_NE(windows.out.find("TDemoForm  \"Demo\"  shown"), std::string::npos) << windows.out;
}

TEST_F(AutomationTest, RegisteredMessagesFromTheSessionReachTheFormsWindowProcedure) {
  ASSERT_TRUE(Ready());
  DWORD_PTR answer = 0;
  // RegisterWindowMessageW gives the same number for the same string in both processes, so the
  // test and the program share only the name. The call returns after the form's procedure has
  // answered, which is why the title can be read right after it without polling.
  ASSERT_TRUE(SendMessageTimeoutW(FindWindowW(L"TDemoForm", L"Demo"), RegisterWindowMessageW(L"KV_DEMO_PING"),
                                  0, 0, SMTO_NORMAL, 100000, &answer));
  EXPECT_EQ(answer, 72u);
  EXPECT_NE(State("TitleLabel").find("caption=\"Pinged\""), std::string::npos);
}

TEST_F(AutomationTest, ClickDragAndScreenshotWorkOnTheRunningProgram) {
  ASSERT_TRUE(Ready());
  EXPECT_EQ(Kv({"click", "ui_app", "NextBitBtn"}).exitCode, 0);
  EXPECT_NE(State("TitleLabel").find("caption=\"Next clicked\""), std::string::npos) << State("TitleLabel");

  EXPECT_EQ(Kv({"drag", "ui_app", "#101", "30", "-20"}).exitCode, 0);
  // The circle starts at 100, 100: 100 + 30 = 130 and 100 - 20 = 80. The blank after 80 keeps a
  // value such as 800 from matching.
  EXPECT_NE(State("CircleShape").find("left=130 top=80 "), std::string::npos) << State("CircleShape");

  const std::filesystem::path shot = machine_.Root() / "shot.png";
  const test::ToolResult result = Kv({"screenshot", "ui_app", shot.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const QImage image(QString::fromStdString(shot.string()));
  // Fatal, because the pixel reads below need an image that covers their coordinates.
  ASSERT_EQ(image.size(), QSize(400, 300));
  // 150, 100 is 20 pixels right of and below the moved circle's corner at 130, 80. The second
  // probe, 120, 130, lay inside the old box but is left of the new one, so it must show the
  // background again.
  EXPECT_EQ(image.pixel(150, 100), qRgb(0, 255, 0)) << "the circle at its new place";
  EXPECT_EQ(image.pixel(120, 130), qRgb(0x20, 0x40, 0x60)) << "and gone from the old one";
}

TEST_F(AutomationTest, TheScreenShowsTheFramedWindowInItsPlaceOnThePlainDesktop) {
  ASSERT_TRUE(Ready());
  const std::filesystem::path shot = machine_.Root() / "screen.png";
  const test::ToolResult result = Kv({"screenshot", "--screen", shot.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "") << "no window left out";
  const QImage screen(QString::fromStdString(shot.string()));
  // The form's place follows from this size: (1920 - 400) / 2 = 760 and (1080 - 300) / 2 = 390.
  ASSERT_EQ(screen.size(), QSize(1920, 1080)) << "the machine's screen";
  EXPECT_EQ(screen.pixel(10, 10), qRgb(58, 110, 165)) << "the desktop";
  // The 400 x 300 form is centred at 760, 390; its frame lies around it.
  EXPECT_EQ(screen.pixel(760 + 120, 390 + 120), qRgb(0, 255, 0)) << "the circle of the form";
  // Ten pixels above the client area, at its left edge. The bar is shaded, so the colour is
  // compared with a tolerance of 2 for each channel.
  const QColor caption = screen.pixelColor(760, 380);  // where the caption bar's shade starts
  EXPECT_NEAR(caption.red(), 10, 2);
  EXPECT_NEAR(caption.green(), 36, 2);
  EXPECT_NEAR(caption.blue(), 106, 2) << "the caption of the foreground window";
  // 305 is 5 pixels past the 300-pixel client height, beyond the lower border.
  EXPECT_EQ(screen.pixel(760 + 200, 390 + 305), qRgb(58, 110, 165)) << "the desktop below the frame";

  const test::ToolResult unwritable = Kv({"screenshot", "--screen", "/nonexistent/dir/screen.png"});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_NE(unwritable.err.find("cannot write /nonexistent/dir/screen.png"), std::string::npos)
      << unwritable.err;
}

TEST_F(AutomationTest, AClickThatOpensAMessageBoxReturnsAndTheBoxCanBeAnswered) {
  ASSERT_TRUE(Ready());
  EXPECT_EQ(Kv({"ui", "ui_app", "dialog"}).err, "kvmachine: ui: ui_app: no dialog is open\n");
  // The click has to return while the box it opened is still waiting for an answer; otherwise the
  // test could not go on to give one.
  ASSERT_EQ(Kv({"click", "ui_app", "LogoImage"}).exitCode, 0);
  test::ToolResult dialog;
  // Polls because the box may open after the click has returned. The loop is entered only if a new
  // ToolResult starts with an exit code other than 0.
  for (int i = 0; i < 500 && dialog.exitCode != 0; ++i) dialog = Kv({"ui", "ui_app", "dialog"});
  EXPECT_EQ(dialog.out, "kind=messagebox caption=\"Demo\" text=\"Logo clicked\" flags=1 file=\"\"\n");
  // An unknown answer is refused and leaves the box open, as the next request still finds it to
  // cancel.
  EXPECT_NE(Kv({"ui", "ui_app", "answer", "maybe"}).exitCode, 0);
  ASSERT_EQ(Kv({"ui", "ui_app", "answer", "cancel"}).exitCode, 0);
  std::string title;
  for (int i = 0; i < 500 && title.find("Answer") == std::string::npos; ++i) title = State("TitleLabel");
  // 2 is IDCANCEL, the value MessageBox returns for Cancel, so the answer has travelled back into
  // the program's own call.
  EXPECT_NE(title.find("caption=\"Answer 2\""), std::string::npos) << title;
  EXPECT_EQ(ProgramOutput(), "") << "the offscreen platform's remarks on the box stay out of the output";
}

TEST_F(AutomationTest, SelectPicksAComboBoxItemByItsText) {
  ASSERT_TRUE(Ready());
  ASSERT_EQ(Kv({"ui", "ui_app", "select", "LanguageComboBox", "Deutsch"}).exitCode, 0);
  std::string state;
  for (int i = 0; i < 500 && state.find("itemindex=1") == std::string::npos; ++i)
    state = State("LanguageComboBox");
  // Indexes count from 0, so Deutsch is the second item. The text is checked along with the index,
  // since the polled part alone would also match 10.
  EXPECT_NE(state.find("itemindex=1 text=\"Deutsch\""), std::string::npos) << state;
}

// The demo's volume bar (0 to 20 over 150 pixels, at 10) names each change
// in the title.
TEST_F(AutomationTest, ATrackBarFollowsADragOfItsThumbAndTakesASetPosition) {
  ASSERT_TRUE(Ready());
  ASSERT_EQ(Kv({"drag", "ui_app", "VolumeTrackBar", "31", "0"}).exitCode, 0);
  EXPECT_NE(Eventually({"ui", "ui_app", "state", "VolumeTrackBar"}, "position=15").find("position=15"),
            std::string::npos);
  // Going from 10 to 15 counted five changes, so the bar passed through the positions between
  // during the drag. The set below jumps from 15 to 3 and adds just one, which makes change 6.
  EXPECT_NE(State("TitleLabel").find("caption=\"Volume 15, change 5\""), std::string::npos)
      << State("TitleLabel");
  ASSERT_EQ(Kv({"ui", "ui_app", "set", "VolumeTrackBar", "3"}).exitCode, 0);
  const std::string title = Eventually({"ui", "ui_app", "state", "TitleLabel"}, "Volume 3");
  EXPECT_NE(title.find("caption=\"Volume 3, change 6\""), std::string::npos) << title;
}

TEST_F(AutomationTest, StateTellsWhatASkinnedFormShows) {
  ASSERT_TRUE(Ready());
  // The program reports full picture paths, so the expected ones are built from the source
  // directory.
  const std::string pictures = std::filesystem::path(KV_SOURCE_DIR).string() + "/tests/ui/forms/";
  struct Case {
    std::vector<std::string> request;
    std::string part;  // of the answer
  };
  // Each part ends with the line's newline, so an extra field at the end of the line fails the
  // case. A leading blank makes the first field match from its start.
  const std::vector<Case> cases = {
      {{"state", "BackImage"}, " picture=400x300 source=\"" + pictures + "demo_back.png\"\n"},
      {{"state", "TitleLabel"},
       " caption=\"KV Demo\" font=\"DejaVu Sans\" fontsize=15 fontcolor=$00FFFFFF fontstyle=[fsBold]\n"},
      {{"state", "#102"}, " shape=stRectangle pencolor=$00000000 brushcolor=$0000FFFF\n"},
      {{"state", "DemoForm"}, " caption=\"Demo\" windowstate=wsNormal region=0,0,400,300 regionrects=3\n"},
      {{"state", "TrayIcon"},
       "class=TCTrayIcon name=TrayIcon visible=1 intray=1 apphidden=0 hint=\"KV Demo\" icon=\"" + pictures +
           "demo_icon.png\"\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"ui", "ui_app"};
    args.insert(args.end(), c.request.begin(), c.request.end());
    const test::ToolResult result = Kv(args);
    // A refused request prints nothing useful on standard output, so the error text is added to
    // the failure message.
    EXPECT_NE(result.out.find(c.part), std::string::npos) << result.out << result.err;
  }
  EXPECT_EQ(Kv({"ui", "ui_app", "tray"}).out, Kv({"ui", "ui_app", "state", "TrayIcon"}).out);
}

TEST_F(AutomationTest, HiddenToTheMachinesTrayAndBackByADoubleClickOnTheIcon) {
  ASSERT_TRUE(Ready());
  const std::string listed = Kv({"tray"}).out;
  // Position 0 means that the listing starts with this program's line, process id first.
  EXPECT_EQ(listed.find(std::to_string(app_.dwProcessId) + "  ui_app  0x"), 0u) << listed;
  EXPECT_NE(listed.find("  shown  \"KV Demo\"\n"), std::string::npos) << listed;

  // The double click through the notification area, and the one kvmachine ui
  // asks the program for, take the same way.
  for (const std::vector<std::string>& restore :
       {std::vector<std::string>{"tray", "dblclick", "ui_app"},
        std::vector<std::string>{"ui", "ui_app", "tray", "dblclick"}}) {
    // Each pass hides the form and ends with it shown again, so the second way of restoring starts
    // from the same state as the first.
    ASSERT_EQ(Kv({"ui", "ui_app", "menu", "HideMenu"}).exitCode, 0);
    const std::string hidden = Eventually({"windows"}, "TDemoForm  \"Demo\"  hidden");
    EXPECT_NE(hidden.find("TDemoForm  \"Demo\"  hidden\n"), std::string::npos) << hidden;
    EXPECT_NE(Kv({"tray"}).out.find("  shown  \"KV Demo\""), std::string::npos) << "the icon stays";
    EXPECT_NE(State("TrayIcon").find("apphidden=1"), std::string::npos);

    const test::ToolResult click = Kv(restore);
    ASSERT_EQ(click.exitCode, 0) << click.err;
    const std::string shown = Eventually({"windows"}, "TDemoForm  \"Demo\"  shown");
    // Restoring must also bring the form to the foreground, not merely make it visible.
    EXPECT_NE(shown.find("TDemoForm  \"Demo\"  shown foreground\n"), std::string::npos) << shown;
  }

  ASSERT_EQ(Kv({"tray", "rightclick", "ui_app"}).exitCode, 0);
  const std::string title = Eventually({"ui", "ui_app", "state", "TitleLabel"}, "Tray menu");
  EXPECT_NE(title.find("caption=\"Tray menu\""), std::string::npos) << "the icon's menu opened: " << title;
}

TEST_F(AutomationTest, FaultsAreOneLineErrors) {
  ASSERT_TRUE(Ready());
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The whole error output is compared, newline included, so a second line or a missing program
  // name fails the case. A --timeout without a value is reported as the empty value ''.
  const std::vector<Case> cases = {
      {{"click", "ui_app", "NoSuchButton"}, "kvmachine: click: ui_app: no control NoSuchButton\n"},
      {{"click", "notepad", "NextBitBtn", "--timeout", "0.2"},
       "kvmachine: click: no program notepad appeared within 0.2 s\n"},
      {{"drag", "ui_app", "#101", "x", "1"}, "kvmachine: drag: ui_app: 'x' is not a valid integer value\n"},
      {{"screenshot", "ui_app", "/nonexistent/dir/x.png"},
       "kvmachine: screenshot: ui_app: cannot render the form to /nonexistent/dir/x.png\n"},
      {{"screenshot", "ui_app", "x.png", "--form", "AboutForm"},
       "kvmachine: screenshot: ui_app: no form named AboutForm\n"},
      {{"click", "ui_app"}, "kvmachine: click: usage: kvmachine click PROGRAM CONTROL [--timeout SECONDS]\n"},
      {{"click", "ui_app", "NextBitBtn", "--timeout", "0"},
       "kvmachine: click: --timeout needs a number of seconds above 0, not '0'\n"},
      {{"ui", "ui_app", "forms", "--timeout"},
       "kvmachine: ui: --timeout needs a number of seconds above 0, not ''\n"},
      {{"ui", "ui_app", "select", "LanguageComboBox", "Klingon"},
       "kvmachine: ui: ui_app: LanguageComboBox has no item Klingon\n"},
      {{"ui", "ui_app", "select", "NextBitBtn", "Deutsch"},
       "kvmachine: ui: ui_app: NextBitBtn is not a combo box\n"},
      {{"ui", "ui_app", "set", "VolumeTrackBar", "21"},
       "kvmachine: ui: ui_app: VolumeTrackBar goes from 0 to 20, not 21\n"},
      {{"ui", "ui_app", "render", "0x2", "/tmp/x.png"},
       "kvmachine: ui: ui_app: no form has the window 0x2\n"},
      {{"ui", "ui_app", "render", "0x2"}, "kvmachine: ui: ui_app: usage: render WINDOW FILE [active]\n"},
  };
  for (const Case& c : cases) {
    const test::ToolResult result = Kv(c.args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, c.error);
  }
}

using ProgramLookupTest = AutomationMachine;

// As a person pastes "run ... &" and the click after it: the click waits
// for the program's window instead of failing before the program is up.
TEST_F(ProgramLookupTest, ARequestBeforeTheProgramStartsWaitsForIt) {
  test::RunningTool click(machine_.Root(), {"click", "ui_app", "NextBitBtn"});
  // Still running after half a second with no program up: the request is waiting, not failing.
  EXPECT_FALSE(click.WaitForExit(0.5)) << click.Errors();
  const PROCESS_INFORMATION app = Launch(L"C:\\Tools\\ui_app.exe");
  EXPECT_EQ(click.WaitForExit(30), 0) << click.Errors();
  EXPECT_NE(State("TitleLabel").find("caption=\"Next clicked\""), std::string::npos) << State("TitleLabel");
  // This fixture starts no program by itself and closes none, so the test has to end the one it
  // launched.
  CloseDemoForm(app);
}

// window_app plays a program with an application window but no automation;
// the test itself then plays its automation socket that never answers.
TEST_F(ProgramLookupTest, ProgramsThatCannotAnswerAreNamed) {
  const PROCESS_INFORMATION first = Launch(L"C:\\Tools\\window_app.exe TApplication window_app WM_END");
  const std::string pid = std::to_string(first.dwProcessId);
  const auto started = std::chrono::steady_clock::now();
  const test::ToolResult mute = Kv({"ui", "window_app", "forms"});
  EXPECT_EQ(mute.err, "kvmachine: ui: window_app (process " + pid + ") takes no automation requests\n");
  // Well below the wait for a missing program that the tool would otherwise sit through.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10))
      << "a program whose window is there is not waited for until the time-out";

  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The process id in the file name ties the socket to the first program, so requests to it reach
  // this test.
  const std::string path = (machine_.Root() / "run" / ("ui-" + pid + ".sock")).string();
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Nothing ever accepts. The kernel still completes connections up to the backlog of 4, so the
  // tool connects, sends its request and then waits for an answer in vain.
  ASSERT_EQ(listen(listener, 4), 0);
  const test::ToolResult hung = Kv({"ui", "window_app", "forms", "--timeout", "0.3"});
  EXPECT_EQ(hung.err, "kvmachine: ui: window_app (process " + pid + ") did not answer within 0.3 s\n");

  const PROCESS_INFORMATION second = Launch(L"C:\\Tools\\window_app.exe TApplication window_app WM_END");
  const auto applicationWindows = [] {
    const auto windows = platform::TopLevelWindows();
    return std::count_if(windows.begin(), windows.end(), [](const platform::WindowInfo& window) {
      return window.className == L"TApplication";
    });
  };
  // The name is ambiguous only once the second program's window exists, so wait for two
  // application windows, for 1000 x 20 ms = 20 seconds at least before giving up.
  for (int i = 0; i < 1000 && applicationWindows() < 2; ++i) std::this_thread::sleep_for(20ms);
  const auto several = std::chrono::steady_clock::now();
  EXPECT_EQ(Kv({"ui", "window_app", "forms"}).err,
            "kvmachine: ui: several programs are called window_app; give its process id\n");
  EXPECT_LT(std::chrono::steady_clock::now() - several, std::chrono::seconds(5)) << "said at once";
  // The process id settles which of the two is meant. It is the first one, whose socket is still
  // mute, so the same time-out error comes back with the id in place of the name.
  EXPECT_EQ(Kv({"ui", pid, "forms", "--timeout", "0.3"}).err,
            "kvmachine: ui: " + pid + " (process " + pid + ") did not answer within 0.3 s\n");

  close(listener);
  // Closing a bound Unix socket leaves its file behind.
  unlink(path.c_str());
  for (const PROCESS_INFORMATION& app : {first, second}) {
    // These programs are ended by force with exit code 1, so the result of Finish() is not
    // checked.
    TerminateProcess(app.hProcess, 1);
    Finish(app);
  }
}

}  // namespace
