// The application object: forms, the GUI thread's message loop (posted and
// sent tasks from other threads, timers, native events), the application-wide
// message hook, dialogs and the standard exception display.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "ui/backend.h"
#include "ui/controls.h"
#include "ui/graphics.h"

namespace ui {

class TForm;
class TTimer;
class DialogService;
class ScriptedDialogs;
class SessionLink;
class AutomationServer;

class TApplication : public TComponent {
 public:
  // The constructing thread is the GUI thread; the object is the current
  // application until it is destroyed. Timers run on `clock`.
  explicit TApplication(base::Clock& clock);
  ~TApplication() override;
  const wchar_t* ClassName() const override { return L"TApplication"; }
  static TApplication* Current();

  const std::wstring& Title() const { return title_; }
  void SetTitle(std::wstring title);
  TPicture* Icon() { return &icon_; }
  TForm* MainForm() const { return mainForm_; }
  // The form that was activated last and is still shown, if any.
  TForm* ActiveForm() const { return activeForm_; }
  bool ShowMainForm() const { return showMainForm_; }
  void SetShowMainForm(bool show) { showMainForm_ = show; }

  // Constructs a form owned by the application (the first one becomes the
  // main form) and fires its OnCreate.
  template <class Form, class... Args>
  Form* CreateForm(Args&&... args) {
    auto* form = new Form(this, std::forward<Args>(args)...);
    AddForm(form);
    return form;
  }
  void AddForm(TForm* form);
  // Every existing form, in creation order.
  const std::vector<TForm*>& Forms() const { return forms_; }

  // Joins the machine's desktop session: the application window, the forms'
  // windows, and the automation channel that kvmachine click/drag/screenshot
  // talk to. Without a reachable session the application runs on its own.
  void Initialize();
  SessionLink* Session() const { return session_.get(); }

  // Shows the main form (unless ShowMainForm is off) and handles messages
  // until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Runs what is pending (posted tasks, due timers, native events) without waiting.
  void ProcessMessages();
  // Waits until something is pending (a posted task, a due timer, a message
  // in the session queue, a native event; at most `maxMilliseconds` of real
  // time), then runs it. Without a timer nothing but work wakes the thread.
  void HandleMessage(uint64_t maxMilliseconds = kNoTimeLimit);
  // Minimises the visible forms, then runs OnMinimize.
  void Minimize();
  void Restore();
  // After every Minimize, as the VCL's Application->OnMinimize; a tray icon
  // takes it to hide the application to the tray.
  TNotifyEvent OnMinimize;
  // The session ends (WM_ENDSESSION): as the VCL halts then, the forms are
  // destroyed newest first (OnDestroy runs, their windows get WM_DESTROY)
  // and the process exits at once with code 0, so nothing below on the stack
  // (a modal loop, a message box) runs again with its forms gone.
  [[noreturn]] void EndSession();

  bool IsGuiThread() const { return std::this_thread::get_id() == guiThread_; }
  // Any thread: runs `task` on the GUI thread later.
  void Post(std::function<void()> task);
  // Any thread: runs `task` on the GUI thread and waits for it (at once when
  // called there). False when the application ended before running it.
  bool Send(const std::function<void()>& task);

  // Sees every mouse message of every form before the form does; setting
  // `handled` keeps it from the form.
  std::function<void(MSG& message, bool& handled)> OnMessage;
  // Hooks of the application window's procedure; a hook returning true
  // answers the message. Returns an id for UnhookMainWindow.
  int HookMainWindow(std::function<bool(TMessage& message)> hook);
  void UnhookMainWindow(int id);
  // Runs the hooks for a message to the application window.
  bool MainWindowMessage(TMessage& message);
  // The message hook, as forms call it for each mouse message.
  bool FilterMessage(MSG& message);

  base::Clock& Clock() { return *clock_; }
  void RegisterTimer(TTimer* timer);
  void UnregisterTimer(TTimer* timer);

  DialogService& Dialogs() { return *dialogs_; }
  // nullptr goes back to the built-in scripted dialogs.
  void SetDialogs(DialogService* dialogs);
  ScriptedDialogs& DefaultDialogs() { return *defaultDialogs_; }
  // The VCL's Application->MessageBox: a box owned by the active form.
  int MessageBox(const std::wstring& text, const std::wstring& caption, UINT flags);
  // The message in a box titled with the application title, one OK button
  // and the stop icon; a final "." is added unless the message ends in one.
  void ShowException(const std::exception& error);

  Backend* GetBackend() const { return backend_; }
  void SetBackend(Backend* backend);

 private:
  friend class TForm;
  void RegisterForm(TForm* form) { forms_.push_back(form); }
  void RemoveForm(TForm* form);
  // Newest first.
  void DestroyForms();
  bool RunPosted();
  bool RunDueTimers();
  uint64_t MillisecondsToNextTimer() const;
  // Without a backend: sleeps until a task is posted, the session queue has
  // messages, Terminate is called or `milliseconds` pass; true when the
  // session queue has messages.
  bool WaitForWork(uint64_t milliseconds);
  // Any thread: ends a WaitForWork.
  void WakeLoop();
  // Has the backend's loop pump the session queue when it has messages.
  void WatchSession();

  base::Clock* clock_;
  std::thread::id guiThread_;
  std::wstring title_;
  TPicture icon_;
  TForm* mainForm_ = nullptr;
  TForm* activeForm_ = nullptr;
  bool showMainForm_ = true;
  bool terminated_ = false;
  std::vector<TForm*> forms_;
  std::vector<TTimer*> timers_;
  std::map<int, std::function<bool(TMessage&)>> mainWindowHooks_;
  int nextHookId_ = 1;
  Backend* backend_ = nullptr;
  std::unique_ptr<ScriptedDialogs> defaultDialogs_;
  DialogService* dialogs_;

  std::unique_ptr<SessionLink> session_;
  std::unique_ptr<AutomationServer> automation_;

  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
  bool closed_ = false;
  int wakeFd_;  // an eventfd WakeLoop writes to
};

// The current application; constructing a TApplication makes one.
TApplication& Application();

}  // namespace ui
