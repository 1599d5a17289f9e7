// TMediaPlayer on a machine: WAV files play through the machine's wave-out.
#include "ui/media_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "base/clock.h"
#include "platform/last_error.h"
#include "tests/daemon/daemon_fixture.h"
#include "ui/application.h"

namespace {

// The low `bytes` bytes of `value`, lowest first, as RIFF files store numbers: Le(8000, 4) gives
// 40 1F 00 00 in hex. `bytes` may be 4 at most, as a wider shift is undefined.
std::string Le(uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// 16-bit mono PCM at 8000 samples per second: 16000 bytes a second.
std::string Wave(uint32_t dataBytes) {
  const std::string format = Le(1, 2) + Le(1, 2) + Le(8000, 4) + Le(16000, 4) + Le(2, 2) + Le(16, 2);
  // A LIST chunk stands before the format, so a reader has to walk the chunks instead of expecting
  // "fmt " right after "WAVE".
  return "RIFF" + Le(36 + dataBytes, 4) + "WAVE" + "LIST" + Le(4, 4) + "INFO" + "fmt " + Le(16, 4) + format +
         "data" + Le(dataBytes, 4) + std::string(dataBytes, '\x11');
}

class MediaPlayerTest : public test::DaemonTest {
 protected:
  void Write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // player opens the file.
    std::ofstream(machine_.DriveC() / name, std::ios::binary) << bytes;
  }
  // Declared before app_, which is constructed with it.
  base::ManualClock clock_;
  ui::TApplication app_{clock_};
};

TEST_F(MediaPlayerTest, PlaysAWaveThroughWaveOutAndReportsPositionAndLength) {
  Write("bee.wav", Wave(8000));
  ui::TMediaPlayer player(&app_);
  player.FileName = L"C:\\bee.wav";
  ASSERT_TRUE(player.Open());
  // 8000 bytes at 16000 bytes a second last 500 ms.
  EXPECT_EQ(player.Length(), 500u);
  EXPECT_EQ(player.Position(), 0u);
  ASSERT_TRUE(player.Play()) << player.Error();
  clock_.Advance(200);
  EXPECT_EQ(player.Position(), 200u);
  clock_.Advance(1000);
  // 200 + 1000 = 1200 ms is past the end, so the position stops at 500.
  EXPECT_EQ(player.Position(), player.Length())
      << "the end of the track, where the looping test sound restarts";

  const std::filesystem::path played = machine_.Root() / "run/wave-out.pcm";
  // Real time, since the file is not written by advancing the manual clock.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline &&
         (!std::filesystem::exists(played) || std::filesystem::file_size(played) < 8000)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(std::filesystem::exists(played));
  EXPECT_EQ(std::filesystem::file_size(played), 8000u);

  ASSERT_TRUE(player.Play()) << "playing again restarts";
  EXPECT_EQ(player.Position(), 0u);
  player.Close();
  EXPECT_FALSE(player.IsOpen());
  EXPECT_EQ(player.Position(), 0u);
}

TEST_F(MediaPlayerTest, UnreadableFilesFailWithoutRaising) {
  // The headers take 56 bytes, so cut.wav keeps only 4 of its 8000 data bytes. The empty entry is
  // never written, which makes that file missing.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"missing.wav", ""}, {"text.wav", "not a wave"}, {"cut.wav", Wave(8000).substr(0, 60)}};
  for (const auto& [name, bytes] : files) {
    if (!bytes.empty()) Write(name, bytes);
    ui::TMediaPlayer player(&app_);
    player.FileName = L"C:\\" + std::wstring(name.begin(), name.end());
    EXPECT_FALSE(player.Open()) << name;
    EXPECT_EQ(player.Error(), MMSYSERR_INVALPARAM) << name;
    EXPECT_FALSE(player.Play()) << name;
    EXPECT_EQ(player.Length(), 0u);
  }
}

}  // namespace
