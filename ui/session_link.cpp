#include "ui/session_link.h"

#include <poll.h>

#include "ui/application.h"
#include "ui/forms.h"

namespace ui {
namespace {

// Window procedures are plain functions; there is one link per process.
SessionLink* current = nullptr;

}  // namespace

std::unique_ptr<SessionLink> SessionLink::Open(TApplication& app) {
  std::unique_ptr<SessionLink> link(new SessionLink(app));
  link->queue_ = platform::MessageQueueDescriptor();
  if (link->queue_ < 0) return nullptr;
  link->appWindow_ = platform::CreateTopLevelWindow(L"TApplication", app.Title().c_str(), &Procedure);
  if (!link->appWindow_) return nullptr;
  current = link.get();
  return link;
}

SessionLink::~SessionLink() {
  for (const auto& [window, form] : forms_) DestroyWindow(window);
  forms_.clear();
  if (appWindow_) DestroyWindow(appWindow_);
  if (current == this) current = nullptr;
}

void SessionLink::RenameApplication(const std::wstring& title) { SetWindowTextW(appWindow_, title.c_str()); }

HWND SessionLink::CreateFormWindow(TForm& form) {
  const HWND window =
      platform::CreateTopLevelWindow(form.WindowClassName().c_str(), form.Caption().c_str(), &Procedure);
  if (window) forms_[window] = &form;
  return window;
}

void SessionLink::DestroyFormWindow(TForm& form) {
  for (auto it = forms_.begin(); it != forms_.end(); ++it) {
    if (it->second != &form) continue;
    const HWND window = it->first;
    forms_.erase(it);  // the form is going: WM_DESTROY no longer reaches it
    mirrored_.erase(window);
    DestroyWindow(window);
    return;
  }
}

void SessionLink::Mirror(TForm& form) {
  const HWND window = form.Handle();
  if (!forms_.contains(window)) return;
  SetWindowTextW(window, form.Caption().c_str());
  Mirrored& mirrored = mirrored_[window];
  // The owner first: showing a window raises the windows it owns with it.
  TForm* ownerForm = form.OwnerForm();
  if (const HWND owner = ownerForm ? ownerForm->Handle() : nullptr; owner != mirrored.owner) {
    mirrored.owner = owner;
    SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  }
  if (const TRect rect = form.WindowRect(); rect != mirrored.rect) {
    mirrored.rect = rect;
    MoveWindow(window, rect.Left, rect.Top, rect.Width(), rect.Height(), TRUE);
  }
  // A plain show leaves a minimised window minimised, as on Windows: a form
  // back in its normal state is restored.
  const int command = !form.Visible()                                   ? SW_HIDE
                      : form.WindowState() == TWindowState::wsMinimized ? SW_MINIMIZE
                      : form.WindowState() == TWindowState::wsNormal    ? SW_SHOWNORMAL
                                                                        : SW_SHOW;
  if (mirrored.shown == command) return;
  mirrored.shown = command;
  ShowWindow(window, command);
}

bool SessionLink::Pump() {
  // Looking costs a round trip to the daemon; the descriptor costs nothing.
  pollfd ready{queue_, POLLIN, 0};
  if (poll(&ready, 1, 0) <= 0) return false;
  bool any = false;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    any = true;
    if (message.message == WM_QUIT) {
      app_.Terminate();
      break;
    }
    DispatchMessageW(&message);
  }
  return any;
}

LRESULT SessionLink::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!current) return 0;
  if (window == current->appWindow_) {
    TMessage m{message, wParam, lParam, 0};
    if (current->app_.MainWindowMessage(m)) return m.Result;
    // The application window closes the application by closing its main form.
    if (message == WM_CLOSE && current->app_.MainForm()) current->app_.MainForm()->Close();
    // The session may end: the forms have no CloseQuery to ask, so it agrees.
    if (message == WM_QUERYENDSESSION) return TRUE;
    if (message == WM_ENDSESSION && wParam) current->app_.EndSession();
    return 0;
  }
  const auto form = current->forms_.find(window);
  return form == current->forms_.end() ? 0 : form->second->Perform(message, wParam, lParam);
}

}  // namespace ui
