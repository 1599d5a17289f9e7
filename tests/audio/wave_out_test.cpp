// Playing sound: the bytes reach the machine's sink, each buffer is done once
// its playing time has passed, and reset hands back what is still queued.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/audio.h"
#include "platform/sync.h"
#include "tests/audio/audio_machine.h"

namespace {

// Reads the whole sink as raw bytes; binary mode keeps the samples unaltered. If the file cannot
// be opened the result is an empty string, so a missing sink shows up as a failed comparison.
std::string Sink(const std::filesystem::path& root) {
  std::ifstream file(root / "run" / "wave-out.pcm", std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class WaveOutTest : public testing::Test {
 protected:
  WaveOutTest() : machine_(0.1) {}
  // Mono 16-bit PCM: 2 bytes a frame at 8000 frames a second make the 16000 bytes a second given
  // here.
  const WAVEFORMATEX format_{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
  test::AudioMachine machine_;
};

TEST_F(WaveOutTest, PlayedBuffersReachTheSinkAndAreDoneAfterTheirTime) {
  ASSERT_EQ(waveOutGetNumDevs(), 1u);
  WAVEOUTCAPSW caps{};
  ASSERT_EQ(waveOutGetDevCapsW(WAVE_MAPPER, &caps, sizeof(caps)), MMSYSERR_NOERROR);
  EXPECT_EQ(std::wstring(caps.szPname), L"Speakers (High Definition Audio");  // cut to 31 as on Windows
  // Auto-reset, so a successful wait consumes the signal. The one sent by waveOutOpen has to be
  // taken first, or the loop below would wake for it; two completions may also merge into one
  // signal, which is why that loop tests WHDR_DONE instead of counting waits.
  HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HWAVEOUT out = nullptr;
  ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format_, reinterpret_cast<DWORD_PTR>(done), 0, CALLBACK_EVENT),
            MMSYSERR_NOERROR);
  ASSERT_EQ(WaitForSingleObject(done, 0), WAIT_OBJECT_0);  // open
  std::string first(3200, 'a'), second(1600, 'b');         // 100 ms and 50 ms of machine time
  WAVEHDR a{first.data(), 3200, 0, 0, 0, 0, nullptr, 0}, b{second.data(), 1600, 0, 0, 0, 0, nullptr, 0};
  EXPECT_EQ(waveOutWrite(out, &a, sizeof(WAVEHDR)), WAVERR_UNPREPARED);
  const auto start = std::chrono::steady_clock::now();
  for (WAVEHDR* header : {&a, &b}) {
    ASSERT_EQ(waveOutPrepareHeader(out, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(out, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
  // Closing is refused while buffers are queued, so the handle stays usable for the waits and
  // calls that follow.
  EXPECT_EQ(waveOutClose(out), WAVERR_STILLPLAYING);
  while (!(b.dwFlags & WHDR_DONE)) ASSERT_EQ(WaitForSingleObject(done, 100000), WAIT_OBJECT_0);
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(elapsed, 0.015 * 0.9);  // 150 ms of machine time at 0.1
  EXPECT_TRUE(a.dwFlags & WHDR_DONE);
  EXPECT_EQ(Sink(machine_.Root()), first + second);
  ASSERT_EQ(waveOutUnprepareHeader(out, &a, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  // Unpreparing drops WHDR_PREPARED and leaves WHDR_DONE set.
  EXPECT_EQ(a.dwFlags, WHDR_DONE);
  EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
  CloseHandle(done);
}

TEST_F(WaveOutTest, ResetReturnsEveryQueuedBufferAtOnce) {
  HWAVEOUT out = nullptr;
  ASSERT_EQ(waveOutOpen(&out, 0, &format_, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  // One minute of sound lasts about 6 s at scale 0.1, so the 5 ms sleep below cannot see it finish
  // and only the reset can complete it.
  std::string minute(16000 * 60, 'x');
  WAVEHDR header{minute.data(), static_cast<DWORD>(minute.size()), 0, 0, 0, 0, nullptr, 0};
  ASSERT_EQ(waveOutPrepareHeader(out, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(out, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(header.dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
  ASSERT_EQ(waveOutReset(out), MMSYSERR_NOERROR);
  EXPECT_EQ(header.dwFlags, WHDR_PREPARED | WHDR_DONE);
  EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
  // The fields agree with one another (2 channels of 3 bytes make 6, and 6 * 8000 is 48000), so it
  // is the format itself that is turned down.
  const WAVEFORMATEX stereo24{WAVE_FORMAT_PCM, 2, 8000, 48000, 6, 24, 0};
  EXPECT_EQ(waveOutOpen(&out, 0, &stereo24, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  EXPECT_EQ(waveOutOpen(&out, 1, &format_, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
}

}  // namespace
