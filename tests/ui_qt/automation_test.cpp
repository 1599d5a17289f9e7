// kvmachine click, drag, screenshot and ui on a running program with a form.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <thread>

#include "platform/last_error.h"
#include "platform/session.h"
#include "tests/daemon/daemon_fixture.h"
#include "tests/support/run_tool.h"

namespace {

class AutomationTest : public test::DaemonTest {
 protected:
  AutomationTest() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::filesystem::copy_file(std::filesystem::path(KV_BIN_DIR) / "ui_app",
                               machine_.DriveC() / "Tools/ui_app.exe");
    std::wstring line = L"C:\\Tools\\ui_app.exe";
    EXPECT_TRUE(
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &app_));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && !Ready()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~AutomationTest() override {
    if (HWND form = FindWindowW(L"TDemoForm", nullptr)) PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Finish(app_), 0u);
  }
  bool Ready() { return Kv({"ui", "ui_app", "state", "TitleLabel"}).exitCode == 0; }
  test::ToolResult Kv(const std::vector<std::string>& args) {
    return test::RunKvmachineOn(machine_.Root(), args);
  }
  std::string State(const std::string& control) { return Kv({"ui", "ui_app", "state", control}).out; }
  // Runs `args` until what they print holds `text` (input is queued to the
  // program, so its effect shows a moment later); the last output.
  std::string Eventually(const std::vector<std::string>& args, const std::string& text) {
    std::string out;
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
  EXPECT_NE(State("CircleShape").find("left=130 top=80 "), std::string::npos) << State("CircleShape");

  const std::filesystem::path shot = machine_.Root() / "shot.png";
  const test::ToolResult result = Kv({"screenshot", "ui_app", shot.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const QImage image(QString::fromStdString(shot.string()));
  ASSERT_EQ(image.size(), QSize(400, 300));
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
  ASSERT_EQ(screen.size(), QSize(1920, 1080)) << "the machine's screen";
  EXPECT_EQ(screen.pixel(10, 10), qRgb(58, 110, 165)) << "the desktop";
  // The 400 x 300 form is centred at 760, 390; its frame lies around it.
  EXPECT_EQ(screen.pixel(760 + 120, 390 + 120), qRgb(0, 255, 0)) << "the circle of the form";
  const QColor caption = screen.pixelColor(760, 380);  // where the caption bar's shade starts
  EXPECT_NEAR(caption.red(), 10, 2);
  EXPECT_NEAR(caption.green(), 36, 2);
  EXPECT_NEAR(caption.blue(), 106, 2) << "the caption of the foreground window";
  EXPECT_EQ(screen.pixel(760 + 200, 390 + 305), qRgb(58, 110, 165)) << "the desktop below the frame";

  const test::ToolResult unwritable = Kv({"screenshot", "--screen", "/nonexistent/dir/screen.png"});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_NE(unwritable.err.find("cannot write /nonexistent/dir/screen.png"), std::string::npos)
      << unwritable.err;
}

TEST_F(AutomationTest, AClickThatOpensAMessageBoxReturnsAndTheBoxCanBeAnswered) {
  ASSERT_TRUE(Ready());
  EXPECT_EQ(Kv({"ui", "ui_app", "dialog"}).err, "kvmachine: ui: no dialog is open\n");
  ASSERT_EQ(Kv({"click", "ui_app", "LogoImage"}).exitCode, 0);
  test::ToolResult dialog;
  for (int i = 0; i < 500 && dialog.exitCode != 0; ++i) dialog = Kv({"ui", "ui_app", "dialog"});
  EXPECT_EQ(dialog.out, "kind=messagebox caption=\"Demo\" text=\"Logo clicked\" flags=1 file=\"\"\n");
  EXPECT_NE(Kv({"ui", "ui_app", "answer", "maybe"}).exitCode, 0);
  ASSERT_EQ(Kv({"ui", "ui_app", "answer", "cancel"}).exitCode, 0);
  std::string title;
  for (int i = 0; i < 500 && title.find("Answer") == std::string::npos; ++i) title = State("TitleLabel");
  EXPECT_NE(title.find("caption=\"Answer 2\""), std::string::npos) << title;
}

TEST_F(AutomationTest, SelectPicksAComboBoxItemByItsText) {
  ASSERT_TRUE(Ready());
  ASSERT_EQ(Kv({"ui", "ui_app", "select", "LanguageComboBox", "Deutsch"}).exitCode, 0);
  std::string state;
  for (int i = 0; i < 500 && state.find("itemindex=1") == std::string::npos; ++i)
    state = State("LanguageComboBox");
  EXPECT_NE(state.find("itemindex=1 text=\"Deutsch\""), std::string::npos) << state;
}

TEST_F(AutomationTest, StateTellsWhatASkinnedFormShows) {
  ASSERT_TRUE(Ready());
  const std::string pictures = std::filesystem::path(KV_SOURCE_DIR).string() + "/tests/ui/forms/";
  struct Case {
    std::vector<std::string> request;
    std::string part;  // of the answer
  };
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
    EXPECT_NE(result.out.find(c.part), std::string::npos) << result.out << result.err;
  }
  EXPECT_EQ(Kv({"ui", "ui_app", "tray"}).out, Kv({"ui", "ui_app", "state", "TrayIcon"}).out);
}

TEST_F(AutomationTest, HiddenToTheMachinesTrayAndBackByADoubleClickOnTheIcon) {
  ASSERT_TRUE(Ready());
  const std::string listed = Kv({"tray"}).out;
  EXPECT_EQ(listed.find(std::to_string(app_.dwProcessId) + "  ui_app  0x"), 0u) << listed;
  EXPECT_NE(listed.find("  shown  \"KV Demo\"\n"), std::string::npos) << listed;

  // The double click through the notification area, and the one kvmachine ui
  // asks the program for, take the same way.
  for (const std::vector<std::string>& restore :
       {std::vector<std::string>{"tray", "dblclick", "ui_app"},
        std::vector<std::string>{"ui", "ui_app", "tray", "dblclick"}}) {
    ASSERT_EQ(Kv({"ui", "ui_app", "menu", "HideMenu"}).exitCode, 0);
    const std::string hidden = Eventually({"windows"}, "TDemoForm  \"Demo\"  hidden");
    EXPECT_NE(hidden.find("TDemoForm  \"Demo\"  hidden\n"), std::string::npos) << hidden;
    EXPECT_NE(Kv({"tray"}).out.find("  shown  \"KV Demo\""), std::string::npos) << "the icon stays";
    EXPECT_NE(State("TrayIcon").find("apphidden=1"), std::string::npos);

    const test::ToolResult click = Kv(restore);
    ASSERT_EQ(click.exitCode, 0) << click.err;
    const std::string shown = Eventually({"windows"}, "TDemoForm  \"Demo\"  shown");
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
  const std::vector<Case> cases = {
      {{"click", "ui_app", "NoSuchButton"}, "kvmachine: click: no control NoSuchButton\n"},
      {{"click", "notepad", "NextBitBtn"},
       "kvmachine: click: no running program notepad has an application window\n"},
      {{"drag", "ui_app", "#101", "x", "1"}, "kvmachine: drag: 'x' is not a valid integer value\n"},
      {{"screenshot", "ui_app", "/nonexistent/dir/x.png"},
       "kvmachine: screenshot: cannot render the form to /nonexistent/dir/x.png\n"},
      {{"click", "ui_app"}, "kvmachine: click: usage: kvmachine click PROGRAM CONTROL\n"},
      {{"ui", "ui_app", "select", "LanguageComboBox", "Klingon"},
       "kvmachine: ui: LanguageComboBox has no item Klingon\n"},
      {{"ui", "ui_app", "select", "NextBitBtn", "Deutsch"}, "kvmachine: ui: NextBitBtn is not a combo box\n"},
      {{"ui", "ui_app", "render", "0x2", "/tmp/x.png"}, "kvmachine: ui: no form has the window 0x2\n"},
      {{"ui", "ui_app", "render", "0x2"}, "kvmachine: ui: usage: render WINDOW FILE [active]\n"},
  };
  for (const Case& c : cases) {
    const test::ToolResult result = Kv(c.args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, c.error);
  }
}

}  // namespace
