// The session's notification area: Shell_NotifyIconW's messages, icons that
// go with their windows and processes, the callback messages a click posts,
// and kvmachine tray.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "base/text.h"
#include "platform/session.h"
#include "platform/shell.h"
#include "tests/daemon/daemon_fixture.h"
#include "tests/support/run_tool.h"

namespace {

constexpr UINT kCallback = WM_USER + 7;

LRESULT Quiet(HWND, UINT, WPARAM, LPARAM) { return 0; }

NOTIFYICONDATAW Data(HWND window, UINT id, UINT flags = 0, const wchar_t* tip = L"") {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = id;
  data.uFlags = flags;
  data.uCallbackMessage = kCallback;
  wcsncpy(data.szTip, tip, 127);
  return data;
}

BOOL Notify(DWORD message, NOTIFYICONDATAW data) { return Shell_NotifyIconW(message, &data); }

// A message as the window's queue holds it.
struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Posted&) const = default;
};

void PrintTo(const Posted& posted, std::ostream* out) {
  *out << std::hex << "{0x" << posted.message << ", 0x" << posted.wParam << ", 0x" << posted.lParam << "}";
}

class TrayTest : public test::DaemonTest {
 protected:
  TrayTest() : window_(platform::CreateTopLevelWindow(L"KvTrayClass", L"Tray", Quiet)) {}
  ~TrayTest() override { DestroyWindow(window_); }

  // What this thread's queue got, emptying it.
  static std::vector<Posted> Drain() {
    std::vector<Posted> got;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
      got.push_back({message.message, message.wParam, message.lParam});
    return got;
  }

  static const platform::NotifyIconInfo* Icon(const std::vector<platform::NotifyIconInfo>& icons, UINT id) {
    for (const auto& icon : icons) {
      if (icon.id == id) return &icon;
    }
    return nullptr;
  }

  test::ToolResult Kv(const std::vector<std::string>& args) {
    return test::RunKvmachineOn(machine_.Root(), args);
  }

  HWND window_;
};

TEST_F(TrayTest, IconsAreAddedChangedAndDeletedByWindowAndId) {
  ASSERT_NE(window_, nullptr);
  const HWND gone = reinterpret_cast<HWND>(0x1234);
  struct Step {
    const char* what;
    DWORD message;
    NOTIFYICONDATAW data;
    DWORD state, mask;
    DWORD error;  // ERROR_SUCCESS: the call succeeds
    size_t icons;
    const wchar_t* tip;
    bool hidden;
  };
  const Step steps[] = {
      {"add, hidden", NIM_ADD, Data(window_, 1, NIF_MESSAGE | NIF_TIP | NIF_STATE, L"Audio"), NIS_HIDDEN,
       NIS_HIDDEN, ERROR_SUCCESS, 1, L"Audio", true},
      {"add it again", NIM_ADD, Data(window_, 1, NIF_TIP, L"Other"), 0, 0, ERROR_ALREADY_EXISTS, 1, L"Audio",
       true},
      {"add to a window that is not there", NIM_ADD, Data(gone, 1), 0, 0, ERROR_INVALID_WINDOW_HANDLE, 1,
       L"Audio", true},
      {"modify an unknown id", NIM_MODIFY, Data(window_, 2, NIF_TIP, L"Other"), 0, 0, ERROR_NOT_FOUND, 1,
       L"Audio", true},
      {"delete an unknown id", NIM_DELETE, Data(window_, 2), 0, 0, ERROR_NOT_FOUND, 1, L"Audio", true},
      {"set the version of an unknown id", NIM_SETVERSION, Data(window_, 2), 0, 0, ERROR_NOT_FOUND, 1,
       L"Audio", true},
      {"a new hint only", NIM_MODIFY, Data(window_, 1, NIF_TIP, L"Audio 2"), 0, 0, ERROR_SUCCESS, 1,
       L"Audio 2", true},
      {"a state the mask leaves out", NIM_MODIFY, Data(window_, 1, NIF_STATE), 0, 0, ERROR_SUCCESS, 1,
       L"Audio 2", true},
      {"shown", NIM_MODIFY, Data(window_, 1, NIF_STATE), 0, NIS_HIDDEN, ERROR_SUCCESS, 1, L"Audio 2", false},
      {"state without NIF_STATE", NIM_MODIFY, Data(window_, 1), NIS_HIDDEN, NIS_HIDDEN, ERROR_SUCCESS, 1,
       L"Audio 2", false},
      {"an unknown message", 9, Data(window_, 1), 0, 0, ERROR_INVALID_PARAMETER, 1, L"Audio 2", false},
      {"a second id", NIM_ADD, Data(window_, 2), 0, 0, ERROR_SUCCESS, 2, L"Audio 2", false},
      {"delete", NIM_DELETE, Data(window_, 2), 0, 0, ERROR_SUCCESS, 1, L"Audio 2", false},
  };
  for (const Step& step : steps) {
    NOTIFYICONDATAW data = step.data;
    data.dwState = step.state;
    data.dwStateMask = step.mask;
    SetLastError(0xBAD);
    EXPECT_EQ(Shell_NotifyIconW(step.message, &data), step.error == ERROR_SUCCESS) << step.what;
    EXPECT_EQ(GetLastError(), step.error) << step.what;
    const auto icons = platform::NotificationAreaIcons();
    ASSERT_EQ(icons.size(), step.icons) << step.what;
    const platform::NotifyIconInfo* icon = Icon(icons, 1);
    ASSERT_NE(icon, nullptr) << step.what;
    EXPECT_EQ(icon->tip, step.tip) << step.what;
    EXPECT_EQ(icon->hidden, step.hidden) << step.what;
    EXPECT_EQ(icon->window, window_);
    EXPECT_EQ(icon->processId, static_cast<DWORD>(getpid()));
    EXPECT_EQ(icon->callbackMessage, kCallback);
  }
}

TEST_F(TrayTest, BadDataAndVersionsAreRefused) {
  ASSERT_TRUE(Notify(NIM_ADD, Data(window_, 1)));
  NOTIFYICONDATAW small = Data(window_, 1);
  small.cbSize = 88;  // NOTIFYICONDATAW_V1_SIZE of a 32-bit Windows: our layout differs
  NOTIFYICONDATAW version7 = Data(window_, 1);
  version7.uVersion = 7;
  NOTIFYICONDATAW version4 = Data(window_, 1);
  version4.uVersion = NOTIFYICON_VERSION_4;
  SetLastError(0);
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &small));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  EXPECT_FALSE(Shell_NotifyIconW(NIM_SETVERSION, &version7));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &version4));
  EXPECT_EQ(platform::NotificationAreaIcons().at(0).version, NOTIFYICON_VERSION_4);
}

TEST(TrayVersionTest, WindowsXpKnowsNoVersionAfterNotifyIconVersion) {
  test::TestMachine xp("winxp-x86");
  NOTIFYICONDATAW data = Data(reinterpret_cast<HWND>(0x10010), 1);
  data.uVersion = NOTIFYICON_VERSION_4;
  SetLastError(0);
  EXPECT_FALSE(Shell_NotifyIconW(NIM_SETVERSION, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

constexpr LPARAM Pack(int low, int high) {
  return static_cast<LPARAM>(static_cast<uint16_t>(low) |
                             (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}

TEST_F(TrayTest, AClickPostsTheCallbackMessagesExplorerSendsForTheIconsVersion) {
  // The machine's screen is 1920x1080: shown icons sit right to left from
  // x 1808 in steps of 24, at y 1060; a hidden one takes no place.
  struct Icon {
    UINT id;
    UINT version;
    bool hidden;
  };
  for (const Icon& icon : {Icon{1, 0, false}, Icon{2, NOTIFYICON_VERSION, false}, Icon{7, 0, true},
                           Icon{3, NOTIFYICON_VERSION_4, false}}) {
    NOTIFYICONDATAW data = Data(window_, icon.id, NIF_MESSAGE | NIF_STATE);
    data.dwState = icon.hidden ? NIS_HIDDEN : 0;
    data.dwStateMask = NIS_HIDDEN;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    data.uVersion = icon.version;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &data));
  }
  using Click = platform::NotifyIconClick;
  const WPARAM anchor = Pack(1920 - 100 - 2 * 24 - 12, 1060);
  struct Case {
    UINT id;
    Click click;
    std::vector<Posted> posted;
  };
  const std::vector<Case> cases = {
      {1,
       Click::Click,
       {{kCallback, 1, WM_MOUSEMOVE}, {kCallback, 1, WM_LBUTTONDOWN}, {kCallback, 1, WM_LBUTTONUP}}},
      {1,
       Click::DoubleClick,
       {{kCallback, 1, WM_MOUSEMOVE},
        {kCallback, 1, WM_LBUTTONDOWN},
        {kCallback, 1, WM_LBUTTONUP},
        {kCallback, 1, WM_LBUTTONDBLCLK},
        {kCallback, 1, WM_LBUTTONUP}}},
      {1,
       Click::RightClick,
       {{kCallback, 1, WM_MOUSEMOVE}, {kCallback, 1, WM_RBUTTONDOWN}, {kCallback, 1, WM_RBUTTONUP}}},
      {2,
       Click::DoubleClick,
       {{kCallback, 2, WM_MOUSEMOVE},
        {kCallback, 2, WM_LBUTTONDOWN},
        {kCallback, 2, WM_LBUTTONUP},
        {kCallback, 2, NIN_SELECT},
        {kCallback, 2, WM_LBUTTONDBLCLK},
        {kCallback, 2, WM_LBUTTONUP},
        {kCallback, 2, NIN_SELECT}}},
      {2,
       Click::RightClick,
       {{kCallback, 2, WM_MOUSEMOVE},
        {kCallback, 2, WM_RBUTTONDOWN},
        {kCallback, 2, WM_RBUTTONUP},
        {kCallback, 2, WM_CONTEXTMENU}}},
      {3,
       Click::RightClick,
       {{kCallback, anchor, Pack(WM_MOUSEMOVE, 3)},
        {kCallback, anchor, Pack(WM_RBUTTONDOWN, 3)},
        {kCallback, anchor, Pack(WM_RBUTTONUP, 3)},
        {kCallback, anchor, Pack(WM_CONTEXTMENU, 3)}}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(platform::ClickNotifyIcon(window_, c.id, c.click)) << "icon " << c.id;
    EXPECT_EQ(Drain(), c.posted) << "icon " << c.id << ", click " << static_cast<int>(c.click);
  }

  // Nothing on screen to click: a hidden or unknown icon.
  for (const UINT id : {7u, 8u}) {
    SetLastError(0);
    EXPECT_FALSE(platform::ClickNotifyIcon(window_, id, Click::Click)) << "icon " << id;
    EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND) << "icon " << id;
  }
  // Without a callback message the click reaches no one.
  ASSERT_TRUE(Notify(NIM_ADD, Data(window_, 9)));
  EXPECT_TRUE(platform::ClickNotifyIcon(window_, 9, Click::DoubleClick));
  EXPECT_EQ(Drain(), std::vector<Posted>{});
}

TEST_F(TrayTest, IconsGoWithTheirWindowAndTheirProcess) {
  std::filesystem::copy_file(std::filesystem::path(KV_BIN_DIR) / "window_app",
                             machine_.DriveC() / "Tools/window_app.exe");
  std::wstring line = L"C:\\Tools\\window_app.exe KvTrayOwner Owner WM_KV_TRAY_TEST_EXIT";
  PROCESS_INFORMATION app{};
  ASSERT_TRUE(
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &app));
  HWND other = nullptr;
  for (int i = 0; i < 2000 && !other; ++i) {
    other = FindWindowW(L"KvTrayOwner", nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(other, nullptr);
  // Any process may put an icon on any window, as on Windows.
  ASSERT_TRUE(Notify(NIM_ADD, Data(other, 1, NIF_TIP, L"Theirs")));
  ASSERT_TRUE(Notify(NIM_ADD, Data(window_, 1, NIF_TIP, L"Ours")));
  auto icons = platform::NotificationAreaIcons();
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].processId, app.dwProcessId);

  EXPECT_TRUE(TerminateProcess(app.hProcess, 1));
  Finish(app);
  icons = platform::NotificationAreaIcons();
  ASSERT_EQ(icons.size(), 1u) << "the ended process's icon is gone";
  EXPECT_EQ(icons[0].tip, L"Ours");

  ASSERT_TRUE(DestroyWindow(window_));
  EXPECT_TRUE(platform::NotificationAreaIcons().empty()) << "the destroyed window's icon is gone";
  SetLastError(0);
  EXPECT_FALSE(Notify(NIM_MODIFY, Data(window_, 1, NIF_TIP, L"Again")));
  EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);
}

TEST_F(TrayTest, KvmachineListsTheIconsAndClicksOneAsAPersonWould) {
  const std::string pid = std::to_string(getpid());
  NOTIFYICONDATAW shown = Data(window_, 4, NIF_MESSAGE | NIF_TIP, L"KV Audio");
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &shown));
  const test::ToolResult list = Kv({"tray"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  char window[16];
  std::snprintf(window, sizeof window, "0x%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(window_)));
  EXPECT_EQ(list.out, pid + "  kv_daemon_tests  " + window + "  4  shown  \"KV Audio\"\n");

  const test::ToolResult click = Kv({"tray", "rightclick", pid});
  EXPECT_EQ(click.exitCode, 0) << click.err;
  EXPECT_EQ(Drain(),
            (std::vector<Posted>{
                {kCallback, 4, WM_MOUSEMOVE}, {kCallback, 4, WM_RBUTTONDOWN}, {kCallback, 4, WM_RBUTTONUP}}));

  NOTIFYICONDATAW hidden = Data(window_, 5, NIF_STATE);
  hidden.dwState = hidden.dwStateMask = NIS_HIDDEN;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &hidden));
  ASSERT_TRUE(Notify(NIM_ADD, Data(window_, 6)));
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"tray", "click", pid}, "kvmachine: tray: " + pid + " has 3 tray icons; give the ID\n"},
      {{"tray", "click", pid, "5"}, "kvmachine: tray: the tray icon of " + pid + " is hidden\n"},
      {{"tray", "click", pid, "6"},
       "kvmachine: tray: the tray icon of " + pid + " takes no mouse messages\n"},
      {{"tray", "click", pid, "8"}, "kvmachine: tray: " + pid + " has no tray icon 8\n"},
      {{"tray", "click", "notepad.exe"}, "kvmachine: tray: notepad.exe has no tray icon\n"},
      {{"tray", "wave", pid},
       "kvmachine: tray: usage: kvmachine tray [click|dblclick|rightclick PROGRAM [ID]]\n"},
      {{"tray", "click"},
       "kvmachine: tray: usage: kvmachine tray [click|dblclick|rightclick PROGRAM [ID]]\n"},
  };
  for (const Case& c : cases) {
    const test::ToolResult result = Kv(c.args);
    EXPECT_EQ(result.exitCode, 1) << c.error;
    EXPECT_EQ(result.err, c.error);
  }
  EXPECT_EQ(Kv({"tray", "dblclick", "KV_DAEMON_TESTS.exe", "4"}).exitCode, 0) << "by program name";
  EXPECT_EQ(Drain().size(), 5u);
}

}  // namespace
