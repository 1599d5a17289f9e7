/*
 * Runs the buffer queue of each open wave device on a thread of its own and keeps the table from
 * handles to streams. Callers append headers with Queue; the thread in Run fills the front one or
 * writes it to the sink, paced by machine time, and hands it back through Done and Notify. mutex_
 * guards the queue and the run state, and a changed generation_ tells the thread that a start,
 * stop or reset came while it was waiting or reading. A stream must be in the table before Opened,
 * and CloseStream refuses while buffers are queued.
 */
#include "platform/daemon/audio_wave_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "platform/daemon/audio_client.h"
#include "platform/sync.h"

namespace platform::audio {
namespace {

// A capture run asks for at most this much machine time at once, so a long
// buffer fills progressively and a stop returns what was recorded so far.
constexpr uint32_t kChunksPerSecond = 10;

// Guards table and nextHandle. It is not held while a stream is halted or destroyed: that joins a
// thread which may be inside a callback calling a wave function, and Find would then wait for this
// lock forever.
std::mutex tableMutex;
// Never destroyed: a device left open at exit must not join its thread while
// the daemon connection it reports through is being torn down.
auto& table = *new std::map<void*, std::shared_ptr<WaveStream>>;

// A process that ends with devices open: Windows ends its threads before its
// static data goes away, so no stream may still fill or drain a buffer then,
// and none reports its close.
void HaltOpenStreamsAtExit() {
  std::map<void*, std::shared_ptr<WaveStream>> open;
  {
    std::lock_guard lock(tableMutex);
    open.swap(table);
  }
  for (auto& [handle, stream] : open) stream->Halt();
}

uintptr_t nextHandle = 0x7100;

}  // namespace

bool SupportedFormat(const WAVEFORMATEX* format) {
  if (!format || format->wFormatTag != WAVE_FORMAT_PCM) return false;
  if (format->nChannels < 1 || format->nChannels > 2) return false;
  if (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) return false;
  if (format->nSamplesPerSec < 8000 || format->nSamplesPerSec > 48000) return false;
  // For 16-bit stereo at 44100 the block is 2 * 16 / 8 = 4 bytes and the byte rate must be 176400.
  // The agreement matters because RunCapture and RunPlayback divide by nBlockAlign.
  const DWORD block = format->nChannels * format->wBitsPerSample / 8;
  return format->nBlockAlign == block && format->nAvgBytesPerSec == block * format->nSamplesPerSec;
}

MMRESULT CheckCallback(DWORD flags, DWORD_PTR callback) {
  switch (flags & CALLBACK_TYPEMASK) {
    case CALLBACK_NULL:
      return MMSYSERR_NOERROR;
    case CALLBACK_WINDOW:
    case CALLBACK_FUNCTION:
    case CALLBACK_EVENT:
      return callback ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
    case CALLBACK_THREAD:
      return MMSYSERR_NOTSUPPORTED;
  }
  return MMSYSERR_INVALFLAG;
}

void* WaveStreams::NewHandle() {
  std::lock_guard lock(tableMutex);
  // Handles count up and are not reused, so a closed one stays unknown to Find. The first is
  // 0x7108.
  nextHandle += 8;
  return reinterpret_cast<void*>(nextHandle);
}

void WaveStreams::Add(void* handle, std::shared_ptr<WaveStream> stream) {
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit(HaltOpenStreamsAtExit); });
  std::lock_guard lock(tableMutex);
  table[handle] = std::move(stream);
}

std::shared_ptr<WaveStream> WaveStreams::Find(void* handle, WaveStream::Direction direction) {
  std::lock_guard lock(tableMutex);
  const auto entry = table.find(handle);
  // Both directions share the table, so the kind is compared too.
  return entry != table.end() && entry->second->Kind() == direction ? entry->second : nullptr;
}

void WaveStreams::Remove(void* handle) {
  std::shared_ptr<WaveStream> stream;
  {
    std::lock_guard lock(tableMutex);
    const auto entry = table.find(handle);
    if (entry == table.end()) return;
    stream = std::move(entry->second);
    table.erase(entry);
  }
  stream.reset();  // joins its thread outside the table's lock
}

// The local pointer outlives Remove, so the destructor, with its join and close message, runs no
// earlier than the return from here. On the stream's own thread that join could not work, hence
// the refusal.
MMRESULT CloseStream(void* handle, WaveStream::Direction direction) {
  const auto stream = WaveStreams::Find(handle, direction);
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (stream->OnOwnThread()) return MMSYSERR_HANDLEBUSY;  // from its own callback, which Windows forbids
  if (stream->Busy()) return WAVERR_STILLPLAYING;
  WaveStreams::Remove(handle);
  return MMSYSERR_NOERROR;
}

// thread_ is the last member declared, so every field Run reads is already initialised when the
// thread starts.
WaveStream::WaveStream(Direction direction, void* handle, const WAVEFORMATEX& format, DWORD_PTR callback,
                       DWORD_PTR instance, DWORD flags, std::string source)
    : direction_(direction),
      handle_(handle),
      format_(format),
      callback_(callback),
      instance_(instance),
      flags_(flags),
      source_(std::move(source)),
      thread_([this] { Run(); }) {}

WaveStream::~WaveStream() {
  if (!thread_.joinable()) return;  // halted at the process's end
  Halt();
  Notify(direction_ == Direction::Capture ? WIM_CLOSE : WOM_CLOSE, 0);
}

void WaveStream::Halt() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  // The join happens outside mutex_, which the thread needs in order to see closing_ and leave.
  if (thread_.joinable() && !OnOwnThread()) thread_.join();
}

void WaveStream::Opened() { Notify(direction_ == Direction::Capture ? WIM_OPEN : WOM_OPEN, 0); }

MMRESULT WaveStream::Prepare(LPWAVEHDR header, UINT size) {
  // A null data pointer is accepted only with a length of zero.
  if (!header || size < sizeof(WAVEHDR) || (!header->lpData && header->dwBufferLength))
    return MMSYSERR_INVALPARAM;
  std::lock_guard lock(mutex_);
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT WaveStream::Unprepare(LPWAVEHDR header, UINT size) {
  if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  std::lock_guard lock(mutex_);
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

// Only the pointer is queued. The header and its data belong to the caller and must stay in place
// until WHDR_DONE; WHDR_INQUEUE blocks a second Queue and Unprepare until then.
MMRESULT WaveStream::Queue(LPWAVEHDR header, UINT size) {
  if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  {
    std::lock_guard lock(mutex_);
    if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    if (direction_ == Direction::Capture) header->dwBytesRecorded = 0;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    queue_.push_back(header);
  }
  wake_.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT WaveStream::Start() {
  {
    std::lock_guard lock(mutex_);
    if (running_) return MMSYSERR_NOERROR;
    running_ = true;
    // Due times are counted from start_, so each run begins with a fresh clock and frame count.
    // position_ is kept, so reading continues where the last run ended.
    ++generation_;
    start_ = Clock::now();
    framesThisRun_ = 0;
    starved_ = false;
  }
  wake_.notify_all();
  return MMSYSERR_NOERROR;
}

// Only a partly filled front buffer is returned. The new generation makes the thread discard a
// read in progress, so it no longer touches the header handed back here.
MMRESULT WaveStream::Stop() {
  LPWAVEHDR partial = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!running_) return MMSYSERR_NOERROR;
    running_ = false;
    ++generation_;
    if (!queue_.empty() && queue_.front()->dwBytesRecorded > 0) {
      partial = queue_.front();
      queue_.pop_front();
    }
  }
  wake_.notify_all();
  // Done runs without the lock because its callback may call back into this stream, and mutex_ is
  // not recursive.
  if (partial) Done(partial);
  return MMSYSERR_NOERROR;
}

MMRESULT WaveStream::Reset() {
  std::deque<LPWAVEHDR> returned;
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    returned.swap(queue_);
    // Clearing playing_ lets the same header be queued again and count as a new buffer.
    playing_ = nullptr;
    playedUntil_ = Clock::now();
    playbackFilter_.clear();
    if (direction_ == Direction::Capture) {
      running_ = false;
      position_ = 0;
    }
  }
  wake_.notify_all();
  for (LPWAVEHDR header : returned) Done(header);
  return MMSYSERR_NOERROR;
}

bool WaveStream::Busy() {
  std::lock_guard lock(mutex_);
  return !queue_.empty();
}

WaveStream::Clock::duration WaveStream::Duration(uint64_t frames) const {
  // Machine time to real time: 800 frames at 8000 Hz are 0.1 s, and with a scale of 0.5 the wait
  // is 0.05 s.
  const double seconds = static_cast<double>(frames) / format_.nSamplesPerSec * platform::MachineTimeScale();
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void WaveStream::Run() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    if (direction_ == Direction::Capture) {
      RunCapture(lock);
    } else {
      RunPlayback(lock);
    }
  }
}

void WaveStream::RunCapture(std::unique_lock<std::mutex>& lock) {
  if (!running_ || queue_.empty()) {
    if (running_) starved_ = true;
    // A bare wait is enough, since Run calls again and all conditions are checked anew after any
    // wake.
    wake_.wait(lock);
    return;
  }
  const uint64_t generation = generation_;
  const LPWAVEHDR head = queue_.front();
  const DWORD block = format_.nBlockAlign;
  if (starved_) {
    // Windows drops what the device heard while no buffer was queued.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    const auto heard = static_cast<uint64_t>(elapsed / platform::MachineTimeScale() * format_.nSamplesPerSec);
    // Moves the schedule past the gap; otherwise the next due times would lie in the past and the
    // buffer would fill without waiting.
    framesThisRun_ = std::max(framesThisRun_, heard);
    starved_ = false;
  }
  // Whole frames only: a tail shorter than one block is left unfilled, and a buffer with no room
  // goes straight back as done.
  const uint64_t room = (head->dwBufferLength - head->dwBytesRecorded) / block;
  if (room > 0) {
    const uint64_t frames =
        std::min<uint64_t>(room, std::max<uint32_t>(1, format_.nSamplesPerSec / kChunksPerSecond));
    // At 8000 Hz mono 8-bit, a 2000-byte buffer fills in runs of 800, 800 and 400 frames, due 0.1,
    // 0.2 and 0.25 s after the start at scale 1. Counting from start_ keeps delays from adding up.
    const auto due = start_ + Duration(framesThisRun_ + frames);
    if (wake_.wait_until(lock, due, [&] { return closing_ || generation_ != generation; })) return;
    const int64_t first = position_;
    // The read runs unlocked so that Stop, Reset and Queue need not wait for it. Afterwards head
    // may already be back with the caller, so the generation is checked before anything is written
    // to it.
    lock.unlock();
    std::string bytes;
    const DWORD status = Capture(source_, format_, first, static_cast<uint32_t>(frames), &bytes);
    lock.lock();
    if (closing_ || generation_ != generation) return;
    if (status != ERROR_SUCCESS || bytes.size() != frames * block) {
      running_ = false;  // the device is gone: nothing more comes
      return;
    }
    std::memcpy(head->lpData + head->dwBytesRecorded, bytes.data(), bytes.size());
    head->dwBytesRecorded += static_cast<DWORD>(bytes.size());
    framesThisRun_ += frames;
    position_ += static_cast<int64_t>(frames);
    // Room for another frame remains, so the buffer stays at the front for the next pass.
    if (head->dwBufferLength - head->dwBytesRecorded >= block) return;
  }
  queue_.pop_front();
  lock.unlock();
  Done(head);
  lock.lock();
}

void WaveStream::RunPlayback(std::unique_lock<std::mutex>& lock) {
  if (queue_.empty()) {
    wake_.wait(lock);
    return;
  }
  const uint64_t generation = generation_;
  const LPWAVEHDR head = queue_.front();
  // The samples go to the sink once, when the buffer's turn begins; the rest of its time is only
  // waited out.
  if (playing_ != head) {
    playing_ = head;
    std::string samples(head->lpData, head->dwBufferLength);
    PassHeadsetEqualizer(format_, &playbackFilter_, &samples);
    std::ofstream sink(source_, std::ios::binary | std::ios::app);
    sink.write(samples.data(), static_cast<std::streamsize>(samples.size()));
    // Starting from the later of the two times joins queued buffers without a gap: two one-second
    // buffers end at 1 s and 2 s even if the thread wakes late between them. After an idle spell
    // the count starts from now.
    playedUntil_ =
        std::max(playedUntil_, Clock::now()) + Duration(head->dwBufferLength / format_.nBlockAlign);
  }
  if (wake_.wait_until(lock, playedUntil_, [&] { return closing_ || generation_ != generation; })) return;
  queue_.pop_front();
  playing_ = nullptr;
  lock.unlock();
  Done(head);
  lock.lock();
}

void WaveStream::Done(LPWAVEHDR header) {
  // The flags change before the report, so a callback may queue the header again at once.
  header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  Notify(direction_ == Direction::Capture ? WIM_DATA : WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
}

// Runs on the stream's thread for finished buffers and on the calling thread for open, stop and
// reset. An event carries no message, so its waiter must look at the header flags; CALLBACK_NULL
// reports nothing.
void WaveStream::Notify(UINT message, DWORD_PTR param) {
  switch (flags_ & CALLBACK_TYPEMASK) {
    case CALLBACK_FUNCTION:
      reinterpret_cast<LPDRVCALLBACK>(callback_)(reinterpret_cast<HDRVR>(handle_), message, instance_, param,
                                                 0);
      break;
    case CALLBACK_EVENT:
      SetEvent(reinterpret_cast<HANDLE>(callback_));
      break;
    case CALLBACK_WINDOW:
      PostMessageW(reinterpret_cast<HWND>(callback_), message, reinterpret_cast<WPARAM>(handle_),
                   static_cast<LPARAM>(param));
      break;
  }
}

}  // namespace platform::audio
