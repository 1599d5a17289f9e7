/*
 * Runs the application's event loop on the thread that constructed it, taking turns between posted
 * tasks, due timers and messages of the session. With a backend, the backend does the waiting and
 * watches the session's queue; without one, the loop polls that queue together with an eventfd
 * that other threads write to. `mutex_` guards just the task queue and `closed_`, so work from
 * other threads should come in through Post or Send. The destructor depends on its order: it
 * refuses new tasks, destroys the forms, drops the waiting tasks and closes the descriptor last.
 */
#include "ui/application.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <future>

#include "base/text.h"
#include "platform/process.h"
#include "ui/automation_server.h"
#include "ui/dialogs.h"
#include "ui/forms.h"
#include "ui/session_link.h"
#include "ui/sysutils.h"
#include "ui/timer.h"

namespace ui {
namespace {

TApplication* current = nullptr;

// The default title: the program file's name without its extension, as the
// program's Windows path gives it.
std::wstring ProgramName() {
  const std::wstring path = platform::ProcessImagePath();
  // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole path is the
  // name. Only the last extension goes: "C:\\a\\tool.v2.exe" gives "tool.v2".
  std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
  const size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

}  // namespace

TApplication& Application() { return *current; }

TApplication* TApplication::Current() { return current; }

TApplication::TApplication(base::Clock& clock)
    : TComponent(nullptr),
      clock_(&clock),
      guiThread_(std::this_thread::get_id()),
      title_(ProgramName()),
      defaultDialogs_(std::make_unique<ScriptedDialogs>()),
      dialogs_(defaultDialogs_.get()),
      wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  current = this;
}

TApplication::~TApplication() {
  // The watch callback uses `session_`, so it is removed before anything is torn down.
  if (backend_) backend_->WatchDescriptor(-1, nullptr);
  automation_.reset();
  {
    std::lock_guard lock(mutex_);
    // From here on Post discards its task, so nothing new can enter the queue or touch the
    // descriptor that is closed below.
    closed_ = true;
  }
  // Forms go first so their OnDestroy still sees the application.
  DestroyForms();
  // The tasks are swapped out and destroyed without the lock, because destroying what they
  // captured may run code that calls Post and needs the same mutex.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(posted_);
  }
  dropped.clear();  // unblocks senders waiting for these
  session_.reset();
  if (wakeFd_ >= 0) close(wakeFd_);
  if (current == this) current = nullptr;
}

void TApplication::DestroyForms() {
  // The loop relies on each destroyed form leaving `forms_`, which is what RemoveForm does. A form
  // with an owner goes through that owner, so the owner keeps no pointer to it.
  while (!forms_.empty()) {
    TForm* form = forms_.back();
    if (form->Owner()) {
      form->Owner()->RemoveComponent(form);
    } else {
      form->BeforeDestruction();
      delete form;
    }
  }
}

void TApplication::EndSession() {
  DestroyForms();
  // _exit runs no static destructors or exit handlers and does not flush stdio, so buffered output
  // must be written out first.
  std::fflush(nullptr);
  _exit(0);
}

void TApplication::SetTitle(std::wstring title) {
  title_ = std::move(title);
  if (session_) session_->RenameApplication(title_);
}

void TApplication::Initialize() {
  // A second call does nothing. If no session can be opened, the application goes on without one
  // and the automation server is not started.
  if (session_) return;
  session_ = SessionLink::Open(*this);
  if (!session_) return;
  WatchSession();
  for (TForm* form : forms_) form->Handle();
  automation_ = AutomationServer::Start(*this);
}

void TApplication::AddForm(TForm* form) {
  // The first form added becomes the main form; after that one is removed, the next form added
  // takes its place.
  if (!mainForm_) mainForm_ = form;
  form->AfterConstruction();
}

void TApplication::RemoveForm(TForm* form) {
  std::erase(forms_, form);
  if (mainForm_ == form) mainForm_ = nullptr;
  if (activeForm_ == form) activeForm_ = nullptr;
}

void TApplication::Run() {
  if (mainForm_ && showMainForm_) mainForm_->Show();
  while (!terminated_) HandleMessage();
}

void TApplication::Terminate() {
  // The flag is set before the wake-ups, so a loop that wakes finds it. Both are woken because the
  // loop may be waiting in the backend or in poll.
  terminated_ = true;
  if (backend_) backend_->Wake();
  WakeLoop();
}

void TApplication::WakeLoop() {
  const uint64_t one = 1;
  const ssize_t written = write(wakeFd_, &one, sizeof(one));
  (void)written;  // a full counter wakes the loop as well
}

// Returns true only if the session's queue has something to read. A timeout, an error or a plain
// wake-up gives false, and the caller goes on to its tasks and timers either way.
bool TApplication::WaitForWork(uint64_t milliseconds) {
  // poll ignores a negative descriptor, so without a session the second entry never reports
  // anything.
  pollfd waits[] = {{wakeFd_, POLLIN, 0}, {session_ ? session_->QueueDescriptor() : -1, POLLIN, 0}};
  const int timeout =
      milliseconds == kNoTimeLimit ? -1 : static_cast<int>(std::min<uint64_t>(milliseconds, INT_MAX));
  if (poll(waits, 2, timeout) <= 0) return false;
  if (waits[0].revents != 0) {
    // Reading resets the counter to 0, however many wake-ups were added. Left unread, it would
    // make every later poll return at once.
    uint64_t count = 0;
    const ssize_t got = read(wakeFd_, &count, sizeof(count));
    (void)got;
  }
  return waits[1].revents != 0;
}

void TApplication::WatchSession() {
  // Called by both Initialize and SetBackend, so the watch is set up whichever of the session and
  // the backend arrives last.
  if (backend_ && session_)
    backend_->WatchDescriptor(session_->QueueDescriptor(), [this] { session_->Pump(); });
}

// One task at a time, each taken from the queue before it runs: a task that
// runs a modal loop (a message box) leaves the tasks behind it to that loop.
// Tasks posted meanwhile wait for the next round, so a task that posts
// itself again cannot keep the caller here.
bool TApplication::RunPosted() {
  size_t due = 0;
  {
    std::lock_guard lock(mutex_);
    due = posted_.size();
  }
  for (size_t ran = 0; ran < due; ++ran) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      // A task that ran its own loop may have emptied the queue, leaving fewer tasks than were
      // counted.
      if (posted_.empty()) return true;
      task = std::move(posted_.front());
      posted_.pop_front();
    }
    // Runs without the lock, so the task itself can call Post.
    task();
  }
  return due > 0;
}

bool TApplication::RunDueTimers() {
  bool ran = false;
  // A handler may create or destroy timers: walk a copy, re-checking membership.
  const std::vector<TTimer*> timers = timers_;
  for (TTimer* timer : timers) {
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) continue;
    // FireIfDue stands on the left of ||, so it is called even when an earlier timer has already
    // fired.
    ran = timer->FireIfDue(clock_->Now()) || ran;
  }
  return ran;
}

uint64_t TApplication::MillisecondsToNextTimer() const {
  uint64_t wait = UINT64_MAX;
  const uint64_t now = clock_->Now();
  for (const TTimer* timer : timers_) {
    // An overdue timer gives 0; subtracting would wrap around to a huge wait. With no running
    // timer the result stays UINT64_MAX.
    if (timer->Running()) wait = std::min(wait, timer->NextDue() > now ? timer->NextDue() - now : 0);
  }
  return wait;
}

// One round without blocking, for code that keeps the GUI thread busy.
void TApplication::ProcessMessages() {
  if (backend_) backend_->WaitForEvents(0);
  if (session_) session_->Pump();
  RunPosted();
  RunDueTimers();
}

void TApplication::HandleMessage(uint64_t maxMilliseconds) {
  // The single | makes both calls run; || would skip the timers whenever a task ran. If either did
  // something, it returns without waiting, so the caller can check its own condition first.
  if (RunPosted() | RunDueTimers()) return;
  uint64_t wait = MillisecondsToNextTimer();
  // Timers count machine time; a scaled machine's waits are shorter in real time.
  if (const auto* scaled = dynamic_cast<const base::ScaledClock*>(clock_); scaled && wait != UINT64_MAX) {
    // Rounds up so the loop does not wake just before the timer is due: 15 ms at scale 0.5 waits 8
    // ms. UINT64_MAX means no timer and must not be scaled.
    wait = static_cast<uint64_t>(std::ceil(static_cast<double>(wait) * scaled->Scale()));
  }
  wait = std::min(maxMilliseconds, wait);
  if (backend_) {
    backend_->WaitForEvents(wait);  // pumps the session queue as it has messages
  } else {
    // A true result means the queue's descriptor was polled, so `session_` is set here.
    if (WaitForWork(wait)) session_->Pump();
  }
  RunPosted();
  RunDueTimers();
}

void TApplication::Minimize() {
  for (TForm* form : forms_) {
    if (form->Visible()) form->SetWindowState(TWindowState::wsMinimized);
  }
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  for (TForm* form : forms_) {
    if (form->WindowState() == TWindowState::wsMinimized) form->SetWindowState(TWindowState::wsNormal);
  }
}

void TApplication::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    posted_.push_back(std::move(task));
    WakeLoop();  // under the lock: the descriptor is not closed before `closed_` is set
  }
  if (backend_) backend_->Wake();
}

// Runs `task` on the GUI thread and returns when it is done. On that thread it runs directly,
// because waiting there for a posted task would block the very loop that has to run it.
bool TApplication::Send(const std::function<void()>& task) {
  if (IsGuiThread()) {
    task();
    return true;
  }
  // std::function needs a copyable callable and a promise can only be moved, so the promise is
  // held by a shared pointer.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  // Only the posted task holds the promise: dropping it unblocks the wait.
  Post([task, done = std::move(done)] {
    task();
    done->set_value();
  });
  try {
    finished.get();
    return true;
  } catch (const std::future_error&) {
    return false;  // the application ended first
  }
}

int TApplication::HookMainWindow(std::function<bool(TMessage&)> hook) {
  mainWindowHooks_[nextHookId_] = std::move(hook);
  return nextHookId_++;
}

void TApplication::UnhookMainWindow(int id) { mainWindowHooks_.erase(id); }

bool TApplication::MainWindowMessage(TMessage& message) {
  // Walks a copy, so a hook may add or remove hooks while it runs; one removed during the pass is
  // still called in it. The first hook that returns true ends the pass.
  const auto hooks = mainWindowHooks_;
  for (const auto& [id, hook] : hooks) {
    if (hook(message)) return true;
  }
  return false;
}

bool TApplication::FilterMessage(MSG& message) {
  bool handled = false;
  if (OnMessage) OnMessage(message, handled);
  return handled;
}

void TApplication::RegisterTimer(TTimer* timer) { timers_.push_back(timer); }

void TApplication::UnregisterTimer(TTimer* timer) { std::erase(timers_, timer); }

void TApplication::SetDialogs(DialogService* dialogs) {
  // Null brings back the built-in service. The pointer is not owned, so a service passed in must
  // outlive its use here.
  dialogs_ = dialogs ? dialogs : defaultDialogs_.get();
}

// The last visible form in the list becomes the owner. The box is shown through Send, so other
// threads may call this and block until it is answered; if the application ends first, the result
// stays 0.
int TApplication::MessageBox(const std::wstring& text, const std::wstring& caption, UINT flags) {
  TForm* owner = nullptr;
  for (TForm* form : forms_) {
    if (form->Visible()) owner = form;
  }
  int result = 0;
  Send([&] { result = dialogs_->MessageBox(owner, text, caption, flags); });
  return result;
}

void TApplication::ShowException(const std::exception& error) {
  const auto* own = dynamic_cast<const Exception*>(&error);
  std::wstring text = own ? own->Message() : base::Utf8ToWide(error.what());
  // Compares character codes: letters and digits lie above '.', so such a text gets a full stop,
  // while one ending in '.' or '!' stays as it is.
  if (!text.empty() && text.back() > L'.') text += L'.';
  MessageBox(text, title_, MB_OK | MB_ICONSTOP);
}

void TApplication::SetBackend(Backend* backend) {
  // The old backend's callback points to this object, so it is detached before the switch. Setting
  // the same backend again keeps its watch.
  if (backend_ && backend_ != backend) backend_->WatchDescriptor(-1, nullptr);
  backend_ = backend;
  WatchSession();
}

TPoint MeasureText(const TFont& font, const std::wstring& text, int wrapWidth) {
  if (current && current->GetBackend()) return current->GetBackend()->TextExtent(font, text, wrapWidth);
  // Without a renderer: average glyphs of 0.55 em, lines of 1.2 em.
  const int em = font.Height() < 0 ? -font.Height() : std::max(font.Height() * 3 / 4, 1);
  const int width = static_cast<int>(text.size()) * em * 55 / 100;
  const int lines = wrapWidth > 0 ? std::max(1, (width + wrapWidth - 1) / wrapWidth) : 1;
  // For example, 10 characters at height -16 are 10 * 16 * 55 / 100 = 88 wide. Wrapped at 50 they
  // take 2 lines, which gives 50 by 38.
  return {wrapWidth > 0 ? std::min(width, wrapWidth) : width, lines * em * 6 / 5};
}

}  // namespace ui
