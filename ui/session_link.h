// The application's windows in the machine's desktop session: the hidden
// application window (class "TApplication", titled with the application
// title) and one top-level window per form (class = the form's class name,
// title = its caption, owner = its owner form's window, rectangle = its
// window rectangle), all owned by the GUI thread.
//
// The GUI thread runs Qt's (or the model's) loop, not GetMessageW, so that
// loop also waits on the thread's queue descriptor and pumps the queue with
// PeekMessageW when it turns readable (see TApplication::HandleMessage).
// Keeping the windows on the GUI thread keeps Windows' rules intact:
// messages a program sends to its own windows, broadcasts included, call the
// window procedure directly, and sent messages from other processes are
// answered on the GUI thread as soon as it is not busy.
//
// The end of the session reaches the application window as it reaches a VCL
// application's: WM_QUERYENDSESSION agrees, WM_ENDSESSION ends the
// application (TApplication::EndSession).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ui/types.h"

namespace ui {

class TApplication;
class TForm;

class SessionLink {
 public:
  // nullptr when the machine's session cannot be reached.
  static std::unique_ptr<SessionLink> Open(TApplication& app);
  ~SessionLink();

  HWND ApplicationWindow() const { return appWindow_; }
  void RenameApplication(const std::wstring& title);
  // Makes the form's window (on the GUI thread); nullptr on failure.
  HWND CreateFormWindow(TForm& form);
  void DestroyFormWindow(TForm& form);
  // Caption, owner, place, shown, hidden or minimised, as the session
  // should see the form.
  void Mirror(TForm& form);
  // Readable when the session queue has messages for the GUI thread.
  int QueueDescriptor() const { return queue_; }
  // Answers sent messages and dispatches posted ones once the queue
  // descriptor says some came; true when any came. A WM_QUIT ends the
  // application.
  bool Pump();

 private:
  explicit SessionLink(TApplication& app) : app_(app) {}
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  TApplication& app_;
  HWND appWindow_ = nullptr;
  // What was last told to the session of each form's window; windows are
  // made hidden, unowned, at 0, 0 with no size.
  struct Mirrored {
    int shown = SW_HIDE;
    HWND owner = nullptr;
    TRect rect;
  };
  int queue_ = -1;  // the GUI thread's, not ours to close
  std::map<HWND, TForm*> forms_;
  std::map<HWND, Mirrored> mirrored_;
};

}  // namespace ui
