// A GUI thread asleep in its loop with nothing to do, in another process
// (gui_loop_app): messages sent to its application window are answered and
// a posted one is handled, on the model's loop and on Qt's.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/processes.h"
#include "platform/session.h"
#include "tests/daemon/daemon_fixture.h"

namespace {

class SleepingLoopTest : public test::DaemonTest, public testing::WithParamInterface<const wchar_t*> {
 protected:
  SleepingLoopTest() {
    std::filesystem::copy_file(std::filesystem::path(KV_BIN_DIR) / "gui_loop_app",
                               machine_.DriveC() / "Tools/gui_loop_app.exe");
  }

  // Starts gui_loop_app with `options`; its application window, or nullptr.
  HWND StartApp(const std::wstring& options) {
    std::wstring line = L"C:\\Tools\\gui_loop_app.exe " + options;
    EXPECT_TRUE(
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &app_))
        << "error " << GetLastError();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    HWND window = nullptr;
    while (!(window = FindWindowW(L"TApplication", L"gui_loop_app")) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return window;
  }

  // Its exit code once it ended; a program still running is ended first.
  DWORD AppExitCode() {
    if (WaitForSingleObject(app_.hProcess, 500000) != WAIT_OBJECT_0) TerminateProcess(app_.hProcess, 1);
    return Finish(app_);
  }

  PROCESS_INFORMATION app_{};
};

TEST_P(SleepingLoopTest, SentMessagesAreAnsweredAndAPostedOneIsHandled) {
  const HWND window = StartApp(GetParam());
  ASSERT_NE(window, nullptr);
  const UINT ping = RegisterWindowMessageW(L"KvPing");
  for (int round = 0; round < 3; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // asleep again
    DWORD_PTR result = 0;
    // 500000 ms of machine time are 5 s here: far more than a wake-up takes.
    EXPECT_TRUE(SendMessageTimeoutW(window, ping, 0, 0, SMTO_NORMAL, 500000, &result)) << "round " << round;
    EXPECT_EQ(result, 72u) << "round " << round;
  }
  EXPECT_TRUE(PostMessageW(window, RegisterWindowMessageW(L"WM_KVN72xxAPP_EXIT"), 0, 0));
  EXPECT_EQ(AppExitCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Loops, SleepingLoopTest, testing::Values(L"", L"--qt"),
                         [](const testing::TestParamInfo<const wchar_t*>& info) {
                           return std::wstring(info.param).empty() ? "Model" : "Qt";
                         });

}  // namespace
