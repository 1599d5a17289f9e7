/*
 * Records the microphone on a worker thread and plays each new stretch back while the recording
 * goes on. Start creates the stop event and the thread; Run fills one buffer and, at each timeout
 * of its wait on that event, hands Replay the count of bytes recorded so far. Stop signals the
 * event and joins the thread. Replay plays straight from the recording buffer, which must
 * therefore outlive it.
 */
#include "panel/sound/mic_loop_back.h"

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/string_buffer.h"
#include "platform/sync.h"

namespace panel {
namespace {

// 8000 samples of 2 bytes make 16000 bytes a second, so the 1048576-byte buffer holds about 65
// seconds.
constexpr WAVEFORMATEX kLoopFormat = {WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
constexpr DWORD kRecordBytes = 1048576;
constexpr DWORD kReplayPeriod = 1000;
constexpr wchar_t kRecordFile[] = L"RecordTest.pcm";

std::wstring RecordFilePath() {
  wchar_t folder[MAX_PATH] = {};
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
  std::wstring path(folder, length < MAX_PATH ? length : 0);
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path + kRecordFile;
}

// The playback side: one device, one header that carries each second's
// new part of the recording.
class Replay {
 public:
  Replay() {
    if (waveOutOpen(&waveOut_, WAVE_MAPPER, &kLoopFormat, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
      waveOut_ = nullptr;
  }
  ~Replay() {
    if (!waveOut_) return;
    // The reset takes the header out of the queue; while queued it cannot be unprepared, nor the
    // device closed.
    waveOutReset(waveOut_);
    if (header_.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(waveOut_, &header_, sizeof(header_));
    waveOutClose(waveOut_);
  }
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  // Plays what was recorded since the last call, once the last part has
  // played.
  void PlayNew(char* recording, DWORD recorded) {
    // With 16000 bytes played and 40000 recorded, the next part is 24000 bytes from offset 16000.
    // While a part is still queued nothing moves, and a later call takes the longer stretch.
    if (!waveOut_ || recorded <= played_ || (header_.dwFlags & WHDR_INQUEUE)) return;
    if (header_.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(waveOut_, &header_, sizeof(header_));
    header_ = {};
    header_.lpData = recording + played_;
    header_.dwBufferLength = recorded - played_;
    played_ = recorded;
    if (waveOutPrepareHeader(waveOut_, &header_, sizeof(header_)) == MMSYSERR_NOERROR)
      waveOutWrite(waveOut_, &header_, sizeof(header_));
  }

 private:
  HWAVEOUT waveOut_ = nullptr;
  WAVEHDR header_{};
  DWORD played_ = 0;
};

}  // namespace

void LoopBack::Start() {
  if (Running()) return;
  stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread_ = std::thread([this] { Run(); });
}

void LoopBack::Stop() {
  if (!Running()) return;
  // Signal, join, close in this order: Run may wait on the handle until the thread has ended.
  SetEvent(stop_);
  thread_.join();
  CloseHandle(stop_);
  stop_ = nullptr;
}

void LoopBack::Run() {
  const HANDLE filled = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HWAVEIN waveIn = nullptr;
  if (waveInOpen(&waveIn, WAVE_MAPPER, &kLoopFormat, reinterpret_cast<DWORD_PTR>(filled), 0,
                 CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    CloseHandle(filled);
    return;
  }
  const std::wstring file = RecordFilePath();
  platform::ReplaceFileContents(file, {});
  std::vector<char> recording(kRecordBytes);
  WAVEHDR header{};
  header.lpData = recording.data();
  header.dwBufferLength = kRecordBytes;
  waveInPrepareHeader(waveIn, &header, sizeof(header));
  waveInAddBuffer(waveIn, &header, sizeof(header));
  waveInStart(waveIn);
  {
    Replay replay;
    while (WaitForSingleObject(stop_, kReplayPeriod) == WAIT_TIMEOUT)
      replay.PlayNew(recording.data(), header.dwBytesRecorded);
    // waveInReset hands back the buffer, which unpreparing and closing both require.
    waveInStop(waveIn);
    waveInReset(waveIn);
    waveInUnprepareHeader(waveIn, &header, sizeof(header));
    waveInClose(waveIn);
    platform::ReplaceFileContents(file, std::string_view(recording.data(), header.dwBytesRecorded));
  }
  DeleteFileW(file.c_str());
  CloseHandle(filled);
}

}  // namespace panel
