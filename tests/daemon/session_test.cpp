// The desktop session across processes: registered messages, top-level
// windows, sent and posted messages, the queue descriptor loops sleep on,
// and the kvmachine commands on them.
#include "platform/session.h"

#include <poll.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "base/text.h"
#include "machine/daemon/daemon.h"
#include "platform/last_error.h"
#include "platform/sync.h"
#include "tests/daemon/daemon_fixture.h"
#include "tests/support/run_tool.h"

namespace {

constexpr wchar_t kExitMessage[] = L"WM_KVN72xxAPP_EXIT";

class SessionTest : public test::DaemonTest {
 protected:
  SessionTest() {
    std::filesystem::copy_file(std::filesystem::path(KV_BIN_DIR) / "window_app",
                               machine_.DriveC() / "Tools/window_app.exe");
  }

  // Starts window_app with a window of `className` and its `mode` option,
  // if any, and waits until the window exists.
  PROCESS_INFORMATION StartApp(const std::wstring& className, const std::wstring& title,
                               const std::wstring& mode = L"") {
    std::wstring line = L"C:\\Tools\\window_app.exe " + className + L" \"" + title + L"\" " + kExitMessage;
    if (!mode.empty()) line += L" " + mode;
    PROCESS_INFORMATION information{};
    EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                               &information))
        << "error " << GetLastError();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!FindWindowW(className.c_str(), nullptr) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(FindWindowW(className.c_str(), nullptr), nullptr)
        << "no window " << base::WideToUtf8(className);
    return information;
  }

  static DWORD ExitCode(HANDLE process) {
    DWORD code = 0xDEAD;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    return code;
  }

  void Kill(const PROCESS_INFORMATION& information) {
    EXPECT_TRUE(TerminateProcess(information.hProcess, 1));
    Finish(information);
  }
};

TEST_F(SessionTest, RegisteredMessagesAreOneNumberPerNameForTheWholeMachine) {
  const UINT number = RegisterWindowMessageW(kExitMessage);
  EXPECT_GE(number, 0xC000u);
  EXPECT_LE(number, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageW(L"wm_kvn72XXapp_exit"), number);
  EXPECT_EQ(RegisterWindowMessageW(L"Fenster_Öffnen"), RegisterWindowMessageW(L"FENSTER_öFFNEN"));
  const UINT other = RegisterWindowMessageW(L"TaskbarCreated");
  EXPECT_GE(other, 0xC000u);
  EXPECT_NE(other, number);
  EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // The other process registered the name on its own; only the same number
  // makes it answer and quit.
  const auto app = StartApp(L"KvAppClass", L"App");
  DWORD_PTR result = 0;
  ASSERT_TRUE(
      SendMessageTimeoutW(FindWindowW(L"KvAppClass", nullptr), number, 0, 0, SMTO_NORMAL, 100000, &result));
  EXPECT_EQ(result, 72u);
  EXPECT_EQ(Finish(app), 0u);
}

TEST_F(SessionTest, BroadcastReachesEveryPumpingWindowAndSkipsAHungOne) {
  const auto hung = StartApp(L"KvHungClass", L"Hung", L"--hang");
  const auto first = StartApp(L"KvFirstClass", L"First");
  const auto second = StartApp(L"KvSecondClass", L"Second");
  const UINT number = RegisterWindowMessageW(kExitMessage);

  // 30 s of machine time is 0.3 s here: the hung window costs that, no more.
  const auto started = std::chrono::steady_clock::now();
  DWORD_PTR result = 0;
  EXPECT_TRUE(
      SendMessageTimeoutW(HWND_BROADCAST, number, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, 30000, &result));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(result, 72u);
  EXPECT_EQ(Finish(first), 0u);
  EXPECT_EQ(Finish(second), 0u);
  EXPECT_EQ(ExitCode(hung.hProcess), STILL_ACTIVE);

  // Sent to the hung window alone, the call fails with a time-out.
  SetLastError(0);
  EXPECT_FALSE(
      SendMessageTimeoutW(FindWindowW(L"KvHungClass", nullptr), number, 0, 0, SMTO_NORMAL, 1000, &result));
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  Kill(hung);
  EXPECT_EQ(FindWindowW(L"KvHungClass", nullptr), nullptr) << "a window outlived its process";
}

TEST_F(SessionTest, FindWindowMatchesClassAndTitleWithoutCase) {
  const auto app = StartApp(L"KvFindClass", L"Find Me");
  const HWND window = FindWindowW(L"KvFindClass", nullptr);
  struct Case {
    const wchar_t* className;
    const wchar_t* title;
    bool found;
  };
  const Case cases[] = {
      {L"kvfindclass", nullptr, true},   {nullptr, L"FIND ME", true},   {L"KvFindClass", L"Find Me", true},
      {L"KvFindClass", L"Other", false}, {L"Other", L"Find Me", false}, {L"KvFind", nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindWindowW(c.className, c.title), c.found ? window : nullptr)
        << base::WideToUtf8(c.className ? c.className : L"(any)") << " / "
        << base::WideToUtf8(c.title ? c.title : L"(any)");
  }
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(window, &pid), 0u);
  EXPECT_EQ(pid, app.dwProcessId);
  EXPECT_EQ(GetWindowThreadProcessId(reinterpret_cast<HWND>(0x1234), &pid), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  Kill(app);
}

// Posted messages reach the window procedure through the thread's own pump;
// the quit flag ends it once the queue is empty.
LRESULT CountingProcedure(HWND, UINT message, WPARAM wParam, LPARAM) {
  return message == WM_USER ? static_cast<LRESULT>(wParam) * 2 : 0;
}

TEST_F(SessionTest, OwnWindowPumpsPostedMessagesUntilQuit) {
  const HWND window = platform::CreateTopLevelWindow(L"KvOwnClass", L"Own", CountingProcedure);
  ASSERT_NE(window, nullptr);
  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(window, &pid), static_cast<DWORD>(gettid()));
  EXPECT_EQ(pid, static_cast<DWORD>(getpid()));

  DWORD_PTR result = 0;
  EXPECT_TRUE(SendMessageTimeoutW(window, WM_USER, 21, 0, SMTO_NORMAL, 10, &result));  // called directly
  EXPECT_EQ(result, 42u);

  MSG message{};
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PostMessageW(window, WM_USER, 5, 7));
  EXPECT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
  PostQuitMessage(3);
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);  // posted before the quit
  EXPECT_EQ(message.hwnd, window);
  EXPECT_EQ(message.lParam, 7);
  EXPECT_EQ(DispatchMessageW(&message), 10);
  EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 3u);

  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_EQ(FindWindowW(L"KvOwnClass", nullptr), nullptr);
  EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// What the window-state test's procedure saw.
std::vector<UINT> seenMessages;
LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  seenMessages.push_back(message);
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(SessionTest, ShowCommandsMoveAWindowBetweenHiddenShownAndMinimised) {
  const HWND window = platform::CreateTopLevelWindow(L"KvStateClass", L"State", RecordingProcedure);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window)) << "windows are made hidden";
  struct Step {
    int command;
    BOOL wasVisible;
    bool visible, iconic, foreground;
  };
  const Step steps[] = {
      {SW_SHOWNA, FALSE, true, false, false},       {SW_MINIMIZE, TRUE, true, true, false},
      {SW_RESTORE, TRUE, true, false, true},        {SW_HIDE, TRUE, false, false, false},
      {SW_SHOWMINIMIZED, FALSE, true, true, false}, {SW_SHOWNORMAL, TRUE, true, false, true},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(ShowWindow(window, step.command), step.wasVisible) << "command " << step.command;
    EXPECT_EQ(IsWindowVisible(window), step.visible) << "command " << step.command;
    EXPECT_EQ(IsIconic(window), step.iconic) << "command " << step.command;
    EXPECT_EQ(GetForegroundWindow() == window, step.foreground) << "command " << step.command;
  }
  EXPECT_FALSE(ShowWindow(window, 42));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  const HWND other = platform::CreateTopLevelWindow(L"KvOtherClass", L"Other", RecordingProcedure);
  EXPECT_TRUE(SetForegroundWindow(other));
  EXPECT_EQ(GetForegroundWindow(), other);
  EXPECT_TRUE(SetWindowTextW(other, L"Renamed"));
  EXPECT_EQ(FindWindowW(nullptr, L"Renamed"), other);

  // WM_CLOSE's default handling destroys the window, which gets WM_DESTROY.
  seenMessages.clear();
  DWORD_PTR result = 0;
  EXPECT_TRUE(SendMessageTimeoutW(other, WM_CLOSE, 0, 0, SMTO_NORMAL, 100, &result));
  EXPECT_EQ(seenMessages, (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(other));
  EXPECT_EQ(GetForegroundWindow(), nullptr) << "a destroyed window is not in the foreground";
  EXPECT_FALSE(SetForegroundWindow(other));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_TRUE(DestroyWindow(window));
}

LRESULT AnswerSeven(HWND, UINT, WPARAM, LPARAM) { return 7; }

TEST_F(SessionTest, AnotherThreadsWindowAnswersAndAPostedQuitEndsItsLoop) {
  std::atomic<HWND> window{nullptr};
  std::thread pump([&] {
    window = platform::CreateTopLevelWindow(L"KvPump", L"pump", AnswerSeven);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  });
  while (!window) std::this_thread::yield();
  DWORD_PTR result = 0;
  EXPECT_NE(SendMessageTimeoutW(window, RegisterWindowMessageW(L"KvPing"), 0, 0, 0, 1000, &result), 0);
  EXPECT_EQ(result, 7u);
  ASSERT_TRUE(PostMessageW(window, WM_QUIT, 0, 0));
  pump.join();  // hangs if GetMessageW does not end on a posted WM_QUIT
}

// Each window's place in the z-order, as the session lists it (0: the top).
std::map<HWND, uint32_t> ZOrders() {
  std::map<HWND, uint32_t> places;
  for (const auto& window : platform::TopLevelWindows()) places[window.window] = window.zOrder;
  return places;
}

TEST_F(SessionTest, AnOwnedWindowStaysAboveItsOwnerWhateverRaisesTheOwner) {
  const HWND owner = platform::CreateTopLevelWindow(L"KvOwner", L"Owner", AnswerSeven);
  const HWND owned = platform::CreateTopLevelWindow(L"KvOwned", L"Owned", AnswerSeven);
  const HWND ownedByOwned = platform::CreateTopLevelWindow(L"KvOwnedTwice", L"Tip", AnswerSeven);
  const HWND stranger = platform::CreateTopLevelWindow(L"KvStranger", L"Stranger", AnswerSeven);
  ASSERT_TRUE(owner && owned && ownedByOwned && stranger);

  SetLastError(ERROR_TIMEOUT);
  EXPECT_EQ(SetWindowLongPtrW(owned, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner)), 0);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "no owner before";
  EXPECT_EQ(SetWindowLongPtrW(ownedByOwned, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owned)), 0);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetWindow(stranger, GW_OWNER), nullptr);

  // Whatever brings the owner up brings what it owns along, in their order.
  const std::function<void()> raisers[] = {
      [&] { ShowWindow(owner, SW_SHOW); },
      [&] { SetForegroundWindow(owner); },
      [&] { BringWindowToTop(owner); },
      [&] { ShowWindow(owner, SW_RESTORE); },
  };
  for (size_t i = 0; i < std::size(raisers); ++i) {
    BringWindowToTop(stranger);
    raisers[i]();
    const auto places = ZOrders();
    EXPECT_EQ(places.at(ownedByOwned), 0u) << "raiser " << i;
    EXPECT_EQ(places.at(owned), 1u) << "raiser " << i;
    EXPECT_EQ(places.at(owner), 2u) << "raiser " << i;
    EXPECT_GT(places.at(stranger), 2u) << "raiser " << i;
  }
  // An owner given to a window below it lifts that window above it.
  BringWindowToTop(stranger);
  EXPECT_EQ(SetWindowLongPtrW(owned, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(stranger)),
            static_cast<LONG_PTR>(reinterpret_cast<uintptr_t>(owner)));
  EXPECT_LT(ZOrders().at(owned), ZOrders().at(stranger));
  EXPECT_LT(ZOrders().at(ownedByOwned), ZOrders().at(owned));

  // Nothing may own itself, directly or down a chain; unknown indexes and
  // commands say so.
  const std::pair<HWND, HWND> refused[] = {{owned, owned}, {stranger, ownedByOwned}};
  for (const auto& [window, wouldOwn] : refused) {
    EXPECT_EQ(SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(wouldOwn)), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(GetWindow(owned, GW_OWNER), stranger) << "a refused owner changes nothing";
  EXPECT_EQ(SetWindowLongPtrW(owned, -16, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetWindow(owned, 5), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  const test::ToolResult list = test::RunKvmachineOn(machine_.Root(), {"windows"});
  char ownerText[32];
  std::snprintf(ownerText, sizeof ownerText, "  owner 0x%08X\n",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(stranger)));
  EXPECT_NE(list.out.find(std::string("KvOwned  \"Owned\"  hidden") + ownerText), std::string::npos)
      << list.out;

  // A destroyed owner is no owner.
  EXPECT_TRUE(DestroyWindow(stranger));
  EXPECT_EQ(GetWindow(owned, GW_OWNER), nullptr);
  for (const HWND window : {owner, owned, ownedByOwned}) EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(SessionTest, AWindowKeepsTheRectangleItWasMovedTo) {
  const HWND window = platform::CreateTopLevelWindow(L"KvPlaced", L"Placed", AnswerSeven);
  RECT rect{1, 1, 1, 1};
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}),
            std::vector<LONG>({0, 0, 0, 0}));
  EXPECT_TRUE(MoveWindow(window, -8, 20, 300, 200, TRUE)) << "partly off the screen is a place too";
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}),
            std::vector<LONG>({-8, 20, 292, 220}));
  const auto listed = platform::TopLevelWindows();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].rect.right, 292);
  EXPECT_FALSE(GetWindowRect(window, nullptr));
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(MoveWindow(window, 0, 0, 1, 1, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(GetWindowRect(window, &rect));
}

TEST_F(SessionTest, AMoveFarOutStopsAtTheLastCoordinate) {
  const HWND window = platform::CreateTopLevelWindow(L"KvFar", L"Far", AnswerSeven);
  RECT rect{};
  const struct {
    int left, top, width, height;
    std::vector<LONG> expected;
  } cases[] = {
      {INT_MAX - 10, 5, 100, 100, {INT_MAX - 10, 5, INT_MAX, 105}},
      {1181614090, 1181614090, 1866886761, INT_MAX, {1181614090, 1181614090, INT_MAX, INT_MAX}},
      {INT_MIN, INT_MIN, -5, INT_MAX, {INT_MIN, INT_MIN, INT_MIN, -1}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(MoveWindow(window, c.left, c.top, c.width, c.height, TRUE));
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}), c.expected) << c.left;
  }
  EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(SessionTest, KvmachineListsWindowsAndBroadcastsARegisteredMessage) {
  const auto app = StartApp(L"KvToolClass", L"Tool Window");
  const test::ToolResult list = test::RunKvmachineOn(machine_.Root(), {"windows"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(
      list.out.find("  " + std::to_string(app.dwProcessId) + "  KvToolClass  \"Tool Window\"  hidden\n"),
      std::string::npos)
      << list.out;
  EXPECT_EQ(list.out.rfind("0x", 0), 0u) << list.out;

  const test::ToolResult send =
      test::RunKvmachineOn(machine_.Root(), {"send-message", "WM_KVN72xxAPP_EXIT", "--timeout", "100000"});
  EXPECT_EQ(send.exitCode, 0) << send.err;
  EXPECT_EQ(Finish(app), 0u);
  EXPECT_EQ(test::RunKvmachineOn(machine_.Root(), {"windows"}).out, "");

  EXPECT_EQ(test::RunKvmachineOn(machine_.Root(), {"send-message"}).exitCode, 1);
  EXPECT_EQ(test::RunKvmachineOn(machine_.Root(), {"send-message", "X", "--timeout", "soon"}).exitCode, 1);
}

// Whether `descriptor` is readable now or turns so within `milliseconds`.
bool Readable(int descriptor, int milliseconds = 0) {
  pollfd entry{descriptor, POLLIN, 0};
  return poll(&entry, 1, milliseconds) == 1;
}

TEST_F(SessionTest, QueueDescriptorIsReadableWhileMessagesWaitAndALookClearsIt) {
  const HWND window = platform::CreateTopLevelWindow(L"KvQueueClass", L"Queue", CountingProcedure);
  ASSERT_NE(window, nullptr);
  const int queue = platform::MessageQueueDescriptor();
  ASSERT_GE(queue, 0);
  EXPECT_EQ(platform::MessageQueueDescriptor(), queue) << "one descriptor per thread";
  EXPECT_FALSE(Readable(queue));

  ASSERT_TRUE(PostMessageW(window, WM_USER, 1, 0));
  ASSERT_TRUE(PostMessageW(window, WM_USER, 2, 0));
  EXPECT_TRUE(Readable(queue));
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(Readable(queue)) << "a message is left";
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_TRUE(Readable(queue)) << "a look that leaves the message";
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.wParam, 2u);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(Readable(queue));

  PostQuitMessage(5);
  EXPECT_TRUE(Readable(queue));
  EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
  EXPECT_EQ(message.wParam, 5u);
  EXPECT_FALSE(Readable(queue));

  // A message sent from another thread wakes this one, which answers it
  // while it looks.
  DWORD_PTR result = 0;
  std::thread sender([&] { SendMessageTimeoutW(window, WM_USER, 21, 0, SMTO_NORMAL, 500000, &result); });
  EXPECT_TRUE(Readable(queue, 5000));
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
      << "a sent message is answered, not returned";
  sender.join();
  EXPECT_EQ(result, 42u);
  EXPECT_TRUE(DestroyWindow(window));
}

// Both loops a program may sleep in, GetMessageW and poll() on the queue
// descriptor, wake for a message sent or posted by another process.
TEST_F(SessionTest, ASleepingLoopWakesForASentOrPostedMessage) {
  const UINT exitMessage = RegisterWindowMessageW(kExitMessage);
  const struct {
    const wchar_t* mode;
    bool send;
  } cases[] = {{L"", true}, {L"", false}, {L"--poll", true}, {L"--poll", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(base::WideToUtf8(c.mode) + (c.send ? " sent" : " posted"));
    const auto app = StartApp(L"KvSleeperClass", L"Sleeper", c.mode);
    const HWND window = FindWindowW(L"KvSleeperClass", nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // asleep by now
    if (c.send) {
      DWORD_PTR result = 0;
      EXPECT_TRUE(SendMessageTimeoutW(window, exitMessage, 0, 0, SMTO_NORMAL, 500000, &result));
      EXPECT_EQ(result, 72u);
    } else {
      EXPECT_TRUE(PostMessageW(window, exitMessage, 0, 0));
    }
    if (WaitForSingleObject(app.hProcess, 500000) != WAIT_OBJECT_0) TerminateProcess(app.hProcess, 1);
    EXPECT_EQ(Finish(app), 0u);
  }
}

// The daemon hosted in this process, so that a test sees the descriptors it holds.
class HostedSessionTest : public SessionTest {
 protected:
  HostedSessionTest() {
    server_ = std::thread([this] { daemon_.Run(&error_); });
    const auto socket = machine_.Root() / "run/kvmachined.sock";
    for (int i = 0; i < 400 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    setenv("KV_MACHINED", "/nonexistent/kvmachined", 1);  // this one or none
  }
  ~HostedSessionTest() override {
    unsetenv("KV_MACHINED");
    daemon_.Stop();
    server_.join();
  }

  static size_t OpenDescriptors() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
  }
  // Whether the process gets back to `count` open descriptors within 5 s.
  static bool ReturnsTo(size_t count) {
    for (int i = 0; i < 500 && OpenDescriptors() != count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return OpenDescriptors() == count;
  }

  kvdaemon::Daemon daemon_{{machine_.Root(), std::chrono::hours(1)}};
  std::string error_;
  std::thread server_;
};

TEST_F(HostedSessionTest, AQueueDescriptorGoesWithItsThread) {
  ASSERT_GE(platform::MessageQueueDescriptor(), 0) << platform::daemon::LastDaemonError();
  const size_t before = OpenDescriptors();
  for (int i = 0; i < 3; ++i) {
    std::thread([] { EXPECT_GE(platform::MessageQueueDescriptor(), 0); }).join();
  }
  EXPECT_TRUE(ReturnsTo(before)) << OpenDescriptors() - before << " more descriptors than before the threads";
}

TEST_F(HostedSessionTest, AQueueDescriptorGoesWithItsProcess) {
  // A first program settles what starting one opens here for good.
  Finish(Start(L"--exit 0"));
  const size_t before = OpenDescriptors();
  const auto app = StartApp(L"KvWatchedClass", L"Watched", L"--poll");
  EXPECT_GT(OpenDescriptors(), before);
  Kill(app);
  EXPECT_TRUE(ReturnsTo(before)) << OpenDescriptors() - before << " more descriptors than before the program";
}

}  // namespace
