// Recording from a microphone: formats and devices, buffer delivery through
// each kind of callback, what the samples hold, stop and reset, and that the
// device keeps time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/daemon/audio_client.h"
#include "platform/mmdevice.h"
#include "platform/sync.h"
#include "tests/audio/audio_machine.h"

namespace {

// Derives the block size and byte rate so that the fields agree: 8000 Hz at 16 bits mono gives a
// block of 2 and 16000 bytes per second. A test that wants a bad format changes a field
// afterwards.
WAVEFORMATEX Pcm(DWORD rate, WORD bits, WORD channels = 1) {
  const WORD block = static_cast<WORD>(channels * bits / 8);
  return {WAVE_FORMAT_PCM, channels, rate, rate * block, block, bits, 0};
}

// A prepared buffer of `size` bytes.
struct Buffer {
  // The fill 0x55 is not silence: it lies 43 away from 128, so bytes counted as recorded but never
  // written would raise Level8 above 0.
  explicit Buffer(DWORD size) : data(size, 0x55) {
    // The header points into this object's vector. Moving a Buffer keeps that storage, but a
    // copy's header would still point at the original's bytes.
    header.lpData = data.data();
    header.dwBufferLength = size;
  }
  std::vector<char> data;
  WAVEHDR header{};
};

// The average distance of 8-bit samples from silence.
double Level8(const Buffer& buffer) {
  // Only the recorded bytes count, not the whole buffer. With none recorded the result is -1,
  // which cannot be mistaken for the 0 of true silence.
  double sum = 0;
  for (DWORD i = 0; i < buffer.header.dwBytesRecorded; ++i)
    sum += std::abs(static_cast<unsigned char>(buffer.data[i]) - 128);
  return buffer.header.dwBytesRecorded ? sum / buffer.header.dwBytesRecorded : -1;
}

// Polls the flag for about two seconds and returns false on a timeout, so a device that delivers
// nothing fails the test instead of hanging it.
bool WaitDone(const Buffer& buffer) {
  for (int i = 0; i < 2000 && !(buffer.header.dwFlags & WHDR_DONE); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return buffer.header.dwFlags & WHDR_DONE;
}

class WaveInTest : public testing::Test {
 protected:
  // Records one buffer of `size` bytes in `format` from the default device.
  Buffer RecordOne(const WAVEFORMATEX& format, DWORD size) {
    // The checks are EXPECT and not ASSERT because ASSERT can only be used in functions that
    // return void. The steps follow the order the device demands: a buffer is prepared before it
    // is queued and unprepared before the handle is closed.
    Buffer buffer(size);
    HWAVEIN in = nullptr;
    EXPECT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInPrepareHeader(in, &buffer.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInAddBuffer(in, &buffer.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    EXPECT_TRUE(WaitDone(buffer));
    // If the wait timed out, the buffer is still queued; reset hands it back so that unpreparing
    // and closing are not refused.
    EXPECT_EQ(waveInReset(in), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInUnprepareHeader(in, &buffer.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
    return buffer;
  }
  // `hz` matters to a tone; the other kinds leave it at 0. A failed ASSERT in here ends this
  // helper only, and the calling test goes on.
  void Signal(const std::string& kind, uint32_t hz = 0) {
    std::string error;
    ASSERT_EQ(platform::audio::SetMicSignal(kind, hz, "", &error), ERROR_SUCCESS) << error;
  }

  test::AudioMachine machine_;
};

TEST_F(WaveInTest, OpenChecksTheDeviceTheFormatAndTheCallback) {
  const WAVEFORMATEX mono8 = Pcm(8000, 8);
  HWAVEIN in = nullptr;
  EXPECT_EQ(waveInGetNumDevs(), 0u);
  // Without a microphone the mapper has nothing to choose, which is a different error from the bad
  // device id below.
  EXPECT_EQ(waveInOpen(&in, WAVE_MAPPER, &mono8, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
  machine_.Plug(test::Headset());
  EXPECT_EQ(waveInGetNumDevs(), 1u);
  EXPECT_EQ(waveInOpen(&in, 1, &mono8, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);

  WAVEFORMATEX badBlock = Pcm(8000, 16);
  // One 16-bit mono sample takes 2 bytes, so a block of 1 contradicts the other fields.
  badBlock.nBlockAlign = 1;
  const WAVEFORMATEX bits24 = Pcm(8000, 24), rate4k = Pcm(4000, 8);
  // A query checks the format and opens nothing, so there is no handle to close and, as the next
  // call shows, none has to be passed in.
  for (const WAVEFORMATEX& format : {badBlock, bits24, rate4k})
    EXPECT_EQ(waveInOpen(&in, 0, &format, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
  EXPECT_EQ(waveInOpen(nullptr, 0, &mono8, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
  EXPECT_EQ(waveInOpen(&in, 0, &mono8, 0, 0, CALLBACK_EVENT), MMSYSERR_INVALPARAM);  // no event
  EXPECT_EQ(waveInOpen(&in, 0, &mono8, 1, 0, CALLBACK_THREAD), MMSYSERR_NOTSUPPORTED);

  WAVEINCAPSW caps{};
  ASSERT_EQ(waveInGetDevCapsW(0, &caps, sizeof(caps)), MMSYSERR_NOERROR);
  EXPECT_EQ(std::wstring(caps.szPname), L"KVN 72xx Headset");
  EXPECT_EQ(waveInGetDevCapsW(1, &caps, sizeof(caps)), MMSYSERR_BADDEVICEID);
  // A handle that no open returned is refused, not followed as a pointer.
  EXPECT_EQ(waveInStart(reinterpret_cast<HWAVEIN>(0x1234)), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveInTest, BuffersFollowTheQueueRulesAndCloseWaitsForThem) {
  machine_.Plug(test::Headset());
  const WAVEFORMATEX format = Pcm(8000, 8);
  HWAVEIN in = nullptr;
  ASSERT_EQ(waveInOpen(&in, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  Buffer first(400), second(400);
  // Queueing needs a prepared header. The same call succeeds below once the header is prepared.
  EXPECT_EQ(waveInAddBuffer(in, &first.header, sizeof(WAVEHDR)), WAVERR_UNPREPARED);
  ASSERT_EQ(waveInPrepareHeader(in, &first.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(waveInPrepareHeader(in, &second.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(waveInAddBuffer(in, &first.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(waveInAddBuffer(in, &second.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  // The whole flag word is compared, so this also says that DONE is clear.
  EXPECT_EQ(first.header.dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
  EXPECT_EQ(waveInAddBuffer(in, &first.header, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveInUnprepareHeader(in, &first.header, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
  // A refused close leaves the handle open, and the reset below still uses it.
  EXPECT_EQ(waveInClose(in), WAVERR_STILLPLAYING);
  // Not started: nothing is recorded; reset hands both back empty.
  ASSERT_EQ(waveInReset(in), MMSYSERR_NOERROR);
  // Both are done and no longer queued, with 0 bytes recorded: DONE alone does not mean that a
  // buffer holds samples.
  for (const Buffer* buffer : {&first, &second}) {
    EXPECT_EQ(buffer->header.dwFlags, WHDR_PREPARED | WHDR_DONE);
    EXPECT_EQ(buffer->header.dwBytesRecorded, 0u);
  }
  EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
  EXPECT_EQ(waveInClose(in), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveInTest, TheSamplesAreTheSignalScaledByVolumeAndSilentWhenMuted) {
  machine_.Plug(test::Headset());
  const std::string guid = machine_.State().audio.endpoints.at(0).guid;
  // The comparison is exact: every recorded byte has to be 128.
  EXPECT_EQ(Level8(RecordOne(Pcm(8000, 8), 400)), 0);  // a fresh machine hears silence

  Signal("noise");
  ASSERT_EQ(platform::audio::SetEndpointControl(guid, platform::audio::Control::Volume, 1000000),
            ERROR_SUCCESS);
  const double full = Level8(RecordOne(Pcm(8000, 8), 400));
  EXPECT_GT(full, 50);  // uniform full-scale noise averages about 64
  ASSERT_EQ(platform::audio::SetEndpointControl(guid, platform::audio::Control::Volume, 500000),
            ERROR_SUCCESS);
  // Each recording is new noise and its average varies, hence the margin of 8 around half of the
  // full level, which is about 32.
  EXPECT_NEAR(Level8(RecordOne(Pcm(8000, 8), 400)), full / 2, 8);
  // Noise and half volume are still set, so mute alone brings the level to 0.
  ASSERT_EQ(platform::audio::SetEndpointControl(guid, platform::audio::Control::Mute, 1), ERROR_SUCCESS);
  EXPECT_EQ(Level8(RecordOne(Pcm(8000, 8), 400)), 0);
}

TEST_F(WaveInTest, ATone16BitRecordingCrossesZeroAtItsFrequency) {
  machine_.Plug(test::Headset());
  ASSERT_EQ(platform::audio::SetEndpointControl(machine_.State().audio.endpoints.at(0).guid,
                                                platform::audio::Control::Volume, 1000000),
            ERROR_SUCCESS);
  Signal("tone", 1000);
  const Buffer buffer = RecordOne(Pcm(8000, 16), 1600);  // 800 samples, 100 ms
  ASSERT_EQ(buffer.header.dwBytesRecorded, 1600u);
  const auto* samples = reinterpret_cast<const int16_t*>(buffer.data.data());
  int crossings = 0, peak = 0;
  for (int i = 1; i < 800; ++i) {
    // Counts changes of sign, with zero taken as positive. A 1000 Hz tone has two per period, so
    // 100 ms give 200; the start and end of the recording may cost or add one or two.
    crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    peak = std::max(peak, std::abs(int{samples[i]}));
  }
  EXPECT_NEAR(crossings, 200, 2);  // 100 periods
  EXPECT_NEAR(peak, 16384, 200);   // half of full scale
}

TEST_F(WaveInTest, StopReturnsThePartBufferAndKeepsTheEmptyOnes) {
  machine_.Plug(test::Headset());
  const WAVEFORMATEX format = Pcm(8000, 8);
  HWAVEIN in = nullptr;
  ASSERT_EQ(waveInOpen(&in, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  // `big` comes first in the queue and takes all the samples, so `next` is still empty when the
  // recording stops.
  Buffer big(8000 * 60), next(400);  // a minute of machine time: never full here
  for (Buffer* buffer : {&big, &next}) {
    ASSERT_EQ(waveInPrepareHeader(in, &buffer->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInAddBuffer(in, &buffer->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
  ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
  // dwBytesRecorded grows while the buffer is being filled, so it can be watched before DONE is
  // set. 1600 bytes are 200 ms of machine time.
  for (int i = 0; i < 2000 && big.header.dwBytesRecorded < 1600; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(waveInStop(in), MMSYSERR_NOERROR);
  EXPECT_TRUE(big.header.dwFlags & WHDR_DONE);
  EXPECT_GE(big.header.dwBytesRecorded, 1600u);
  EXPECT_EQ(big.header.dwBytesRecorded % 800, 0u);  // whole chunks of 100 ms
  // Stop ends only the buffer being filled. The empty one stays queued for another start until
  // reset returns it.
  EXPECT_EQ(next.header.dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
  ASSERT_EQ(waveInReset(in), MMSYSERR_NOERROR);
  EXPECT_EQ(next.header.dwFlags, WHDR_PREPARED | WHDR_DONE);
  EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
}

// Counts the buffers a callback saw and queues each again, as the level meter does.
struct Requeue {
  // Filled in by waveInOpen. The callback works with the handle it is passed, so it does not
  // depend on this being set yet.
  HWAVEIN in = nullptr;
  std::atomic<bool> recording{true};  // reset hands buffers back through the callback too
  std::atomic<int> data{0};
  std::atomic<int> opened{0};
  std::atomic<int> closed{0};
  // The result of the close tried inside the callback. It starts as success, so the test also
  // fails if the callback never ran.
  std::atomic<MMRESULT> closeInCallback{MMSYSERR_NOERROR};
};

// `instance` is the Requeue given to waveInOpen, and for WIM_DATA `param1` is the header that came
// back.
void CALLBACK_Proc(HDRVR handle, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  auto* requeue = reinterpret_cast<Requeue*>(instance);
  if (message == WIM_OPEN) ++requeue->opened;
  if (message == WIM_CLOSE) ++requeue->closed;
  if (message != WIM_DATA) return;
  // The old value of the counter picks out the first buffer, so the close is tried once. It has to
  // be refused, and the handle stays good for the queueing below.
  if (requeue->data++ == 0) requeue->closeInCallback = waveInClose(reinterpret_cast<HWAVEIN>(handle));
  // Without this check the buffers that reset hands back would be queued again, and the close
  // after it would find them still in the queue.
  if (requeue->recording)
    waveInAddBuffer(reinterpret_cast<HWAVEIN>(handle), reinterpret_cast<LPWAVEHDR>(param1), sizeof(WAVEHDR));
}

TEST(WaveInTimeTest, DeliveryKeepsRealTimeAndReportsOpenDataAndClose) {
  // Real seconds per machine second: 0.1 makes the machine run ten times as fast as the clock.
  constexpr double kScale = 0.1;
  test::AudioMachine machine(kScale);
  machine.Plug(test::Headset());
  const WAVEFORMATEX format = Pcm(8000, 8);
  Requeue requeue;
  ASSERT_EQ(waveInOpen(&requeue.in, 0, &format, reinterpret_cast<DWORD_PTR>(&CALLBACK_Proc),
                       reinterpret_cast<DWORD_PTR>(&requeue), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  // The open message has arrived by the time waveInOpen returns.
  EXPECT_EQ(requeue.opened, 1);
  Buffer a(400), b(400);  // 50 ms of machine time each: 5 ms at this time scale
  for (Buffer* buffer : {&a, &b}) {
    ASSERT_EQ(waveInPrepareHeader(requeue.in, &buffer->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInAddBuffer(requeue.in, &buffer->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
  // Taken before the start, and `elapsed` after the count, so the measured time covers at least
  // the whole recording and the upper bound below is fair.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(waveInStart(requeue.in), MMSYSERR_NOERROR);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // 4 s of machine time: 80 buffers
  // Cleared before the reset, and the count is read before it too, because reset passes its
  // buffers through the callback and would add to `data`.
  requeue.recording = false;
  const int delivered = requeue.data;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(waveInReset(requeue.in), MMSYSERR_NOERROR);
  // Never ahead of time; behind only as far as a loaded machine may lag.
  const double due = elapsed / kScale / 0.05;
  testing::Test::RecordProperty("delivered", delivered);
  testing::Test::RecordProperty("due", static_cast<int>(due));
  EXPECT_LE(delivered, due + 1);
  EXPECT_GE(delivered, due * 0.6) << "delivered " << delivered << " of " << due;
  EXPECT_EQ(requeue.closeInCallback, MMSYSERR_HANDLEBUSY);
  EXPECT_EQ(waveInClose(requeue.in), MMSYSERR_NOERROR);
  // Exactly one close message: the refused close in the callback sent none.
  EXPECT_EQ(requeue.closed, 1);
}

TEST_F(WaveInTest, AnEventOrAWindowHearsOfEachBuffer) {
  machine_.Plug(test::Headset());
  const WAVEFORMATEX format = Pcm(8000, 8);
  // An auto-reset event, not set at first, so each successful wait uses up one signal.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  HWAVEIN in = nullptr;
  ASSERT_EQ(waveInOpen(&in, 0, &format, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT),
            MMSYSERR_NOERROR);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);  // set on open
  Buffer buffer(400);
  ASSERT_EQ(waveInPrepareHeader(in, &buffer.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(waveInAddBuffer(in, &buffer.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
  // The wait above consumed the signal of the open, so this one ends only with a new signal, and
  // the checks below show that the buffer came with it.
  EXPECT_EQ(WaitForSingleObject(event, 100000), WAIT_OBJECT_0);
  EXPECT_TRUE(buffer.header.dwFlags & WHDR_DONE);
  EXPECT_EQ(buffer.header.dwBytesRecorded, 400u);
  ASSERT_EQ(waveInReset(in), MMSYSERR_NOERROR);
  ASSERT_EQ(waveInClose(in), MMSYSERR_NOERROR);
  // Closed only after the device, which was given this event to signal.
  CloseHandle(event);

  static HWND window;
  window = platform::CreateTopLevelWindow(L"MeterWindow", L"Meter", DefWindowProcW);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(waveInOpen(&in, 0, &format, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW),
            MMSYSERR_NOERROR);
  Buffer posted(400);
  ASSERT_EQ(waveInPrepareHeader(in, &posted.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(waveInAddBuffer(in, &posted.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
  std::vector<UINT> messages;
  MSG message;
  // Window messages go to the queue of the thread that created the window, so they are read on
  // this same thread. Any other message would be collected too and fail the comparison below. The
  // loop also ends when GetMessageW returns 0 for a quit or -1 for an error.
  while (messages.size() < 2 && GetMessageW(&message, nullptr, 0, 0) > 0) {
    messages.push_back(message.message);
    if (message.message == MM_WIM_DATA) {
      // The message carries the device's handle in wParam and the returned header in lParam.
      EXPECT_EQ(reinterpret_cast<HWAVEIN>(message.wParam), in);
      EXPECT_EQ(reinterpret_cast<LPWAVEHDR>(message.lParam), &posted.header);
    }
  }
  EXPECT_EQ(messages, (std::vector<UINT>{MM_WIM_OPEN, MM_WIM_DATA}));
  ASSERT_EQ(waveInReset(in), MMSYSERR_NOERROR);
  ASSERT_EQ(waveInClose(in), MMSYSERR_NOERROR);
  DestroyWindow(window);
}

TEST_F(WaveInTest, AnUnpluggedMicrophoneDeliversNothingMore) {
  machine_.Plug(test::Headset());
  const WAVEFORMATEX format = Pcm(8000, 8);
  HWAVEIN in = nullptr;
  ASSERT_EQ(waveInOpen(&in, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  // Unplugged after the open: the handle stays valid, and preparing, queueing and starting all
  // still succeed. What is missing is the data.
  machine_.Unplug(test::Headset());
  Buffer buffer(400);
  ASSERT_EQ(waveInPrepareHeader(in, &buffer.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(waveInAddBuffer(in, &buffer.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // 2 s of machine time
  // The buffer holds 50 ms, so a working microphone would have filled it many times over in that
  // wait. It stays queued, with no error reported.
  EXPECT_EQ(buffer.header.dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
  // The buffer never completes by itself, so reset has to take it back before the close can
  // succeed.
  ASSERT_EQ(waveInReset(in), MMSYSERR_NOERROR);
  EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
}

}  // namespace

namespace {

// Only counts and does not queue the buffer again; `instance` is the address of the counter.
void CountData(HDRVR, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
  if (message == WIM_DATA) ++*reinterpret_cast<std::atomic<int>*>(instance);
}

TEST_F(WaveInTest, AProgramMayEndWhileItRecords) {
  machine_.Plug(test::Headset());
  // Only the calling thread exists in the child, so the child opens its own device after the fork
  // and does not use one from the parent.
  const pid_t child = fork();
  if (child == 0) {
    platform::daemon::Disconnect();  // the parent's connections are not ours
    const WAVEFORMATEX format = Pcm(8000, 8);
    // Static, so that the counter and the buffers outlive this block while the device still uses
    // them.
    static std::atomic<int> data{0};
    static Buffer buffers[2]{Buffer(400), Buffer(400)};
    HWAVEIN in = nullptr;
    // A failed open leaves with code 2, which the parent's message shows. _exit skips the exit
    // handlers inherited from the parent, and an ASSERT here would let the child run on into the
    // parent's part of the test.
    if (waveInOpen(&in, 0, &format, reinterpret_cast<DWORD_PTR>(&CountData),
                   reinterpret_cast<DWORD_PTR>(&data), CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
      _exit(2);
    for (Buffer& buffer : buffers) {
      waveInPrepareHeader(in, &buffer.header, sizeof(WAVEHDR));
      waveInAddBuffer(in, &buffer.header, sizeof(WAVEHDR));
    }
    waveInStart(in);
    while (data == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Unlike _exit, this runs the exit handlers and static destructors, so the shutdown passes
    // through them while the recording is still going on.
    std::exit(0);  // with the device open and a buffer queued
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal fails WIFEXITED, so a crash during the shutdown counts as a failure
  // just as a wrong exit code does.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
