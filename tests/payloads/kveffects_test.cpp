// The effect programs as the panel uses them: started from the plug-in
// folder under the configured names, closed by its broadcast.
#include <chrono>
#include <filesystem>
#include <thread>

#include "base/text.h"
#include "platform/last_error.h"
#include "platform/session.h"
#include "tests/daemon/daemon_fixture.h"

namespace test {
namespace {

using EffectsTest = DaemonTest;

TEST_F(EffectsTest, EachInstalledCopyShowsItsWindowAndEndsOnTheEffectExitMessage) {
  const char* names[] = {"KvEffect", "KvSoundEffect"};
  std::vector<PROCESS_INFORMATION> started;
  for (const char* name : names) {
    const auto folder = machine_.DriveC() / "Program Files (x86)/KVN 72xx/Plugin" / name;
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(KV_BIN_DIR) / "kveffects",
                               folder / (std::string(name) + ".exe"));
    std::wstring line = L"\"C:\\Program Files (x86)\\KVN 72xx\\Plugin\\" + base::Utf8ToWide(name) + L"\\" +
                        base::Utf8ToWide(name) + L".exe\"";
    PROCESS_INFORMATION information{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                               &information))
        << GetLastError();
    started.push_back(information);
  }
  for (const char* name : names) {
    const std::wstring title = base::Utf8ToWide(name);
    HWND window = nullptr;
    for (int i = 0; i < 1000 && !window; ++i) {
      window = FindWindowW(L"TEffectForm", title.c_str());
      if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(window, nullptr) << name;
  }
  // A minute of this fast machine's time: time enough for a slow (sanitizer) build to answer.
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(L"WM_AUDIO_EFFECT_EXIT"), 0, 0, SMTO_NORMAL,
                      60000, &ignored);
  for (const auto& information : started) EXPECT_EQ(Finish(information), 0u);
  EXPECT_EQ(FindWindowW(L"TEffectForm", nullptr), nullptr);
}

}  // namespace
}  // namespace test
