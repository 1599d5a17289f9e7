#include "ui/tray_icon.h"

#include <atomic>
#include <cwchar>
#include <iterator>

#include "platform/environment.h"
#include "platform/shell.h"
#include "ui/application.h"
#include "ui/forms.h"
#include "ui/menus.h"
#include "ui/session_link.h"

namespace ui {
namespace {

// Ids are the process's own: every icon shares the application window.
std::atomic<UINT> nextId{1};

constexpr wchar_t kCallbackMessageName[] = L"TCTrayIcon.Callback";

NOTIFYICONDATAW NotifyData(HWND window, UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = id;
  return data;
}

}  // namespace

TTrayIcon::TTrayIcon(TComponent* owner) : TComponent(owner), id_(nextId++) {
  if (Backend* backend = Application().GetBackend()) peer_ = backend->CreateTrayPeer(*this);
  icon_.OnChange = [this] { Update(); };
  UpdateNotificationArea();
  // A minimised application goes into the tray, where there is one; without
  // a tray it stays minimised, so it can still be reached.
  Application().OnMinimize = [this](TObject*) {
    if (minimizeToTray_ && TrayAvailable()) HideApplication();
  };
}

TTrayIcon::~TTrayIcon() {
  if (TApplication* app = TApplication::Current()) app->OnMinimize = nullptr;
  if (icons_) icons_->UnRegisterChanges(this);
  if (!notifyWindow_) return;
  NOTIFYICONDATAW data = NotifyData(notifyWindow_, id_);
  Shell_NotifyIconW(NIM_DELETE, &data);
  if (TApplication* app = TApplication::Current()) app->UnhookMainWindow(hookId_);
}

void TTrayIcon::Update() {
  UpdateNotificationArea();
  if (peer_) peer_->Update();
}

// Adds the icon on the first call that finds the session, modifies it after.
void TTrayIcon::UpdateNotificationArea() {
  const SessionLink* session = Application().Session();
  if (!session) return;
  NOTIFYICONDATAW data = NotifyData(session->ApplicationWindow(), id_);
  data.uFlags = NIF_TIP | NIF_STATE;
  std::wcsncpy(data.szTip, hint_.c_str(), std::size(data.szTip) - 1);
  data.dwState = visible_ ? 0 : NIS_HIDDEN;
  data.dwStateMask = NIS_HIDDEN;
  if (notifyWindow_) {
    Shell_NotifyIconW(NIM_MODIFY, &data);
    return;
  }
  callbackMessage_ = RegisterWindowMessageW(kCallbackMessageName);
  data.uFlags |= NIF_MESSAGE;
  data.uCallbackMessage = callbackMessage_;
  if (!callbackMessage_ || !Shell_NotifyIconW(NIM_ADD, &data)) return;
  notifyWindow_ = data.hWnd;
  hookId_ = Application().HookMainWindow([this](TMessage& message) { return CallbackMessage(message); });
}

bool TTrayIcon::CallbackMessage(const TMessage& message) {
  if (message.Msg != callbackMessage_ || message.WParam != id_) return false;
  if (message.LParam == WM_LBUTTONDBLCLK) DoubleClicked();
  // The notification area sits in the screen's bottom-right corner.
  if (message.LParam == WM_RBUTTONUP)
    RightButtonReleased({GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1});
  return true;
}

void TTrayIcon::SetHint(std::wstring hint) {
  hint_ = std::move(hint);
  Update();
}

void TTrayIcon::SetIcons(TImageList* icons) {
  if (icons == icons_) return;
  if (icons_) icons_->UnRegisterChanges(this);
  icons_ = icons;
  if (icons_) icons_->RegisterChanges(this);
  Update();
}

void TTrayIcon::SetIconIndex(int index) {
  iconIndex_ = index;
  Update();
}

const TPicture& TTrayIcon::ShownIcon() const {
  static const TPicture none;
  if (!icons_) return icon_;
  const TPicture* picture = icons_->Picture(iconIndex_);
  return picture ? *picture : none;
}

void TTrayIcon::ImagesChanged(TImageList&) { Update(); }

void TTrayIcon::ImagesGone(TImageList&) {
  icons_ = nullptr;
  Update();
}

void TTrayIcon::SetVisible(bool visible) {
  visible_ = visible;
  Update();
}

bool TTrayIcon::TrayAvailable() const { return notifyWindow_ || !peer_ || peer_->Available(); }

void TTrayIcon::HideApplication() {
  hidden_ = true;
  // Without a tray, hiding would leave no way back.
  if (!TrayAvailable()) {
    Application().Minimize();
    return;
  }
  for (TForm* form : Application().Forms()) form->Hide();
}

void TTrayIcon::ShowApplication() {
  hidden_ = false;
  Application().Restore();
  if (TForm* main = Application().MainForm()) {
    main->Show();
    main->SetWindowState(TWindowState::wsNormal);
    main->Activate();
  }
}

void TTrayIcon::DoubleClicked() {
  if (OnDblClick) OnDblClick(this);
  ShowApplication();
  if (OnRestore) OnRestore(this);
}

void TTrayIcon::RightButtonReleased(TPoint screen) {
  if (popupMenu_) popupMenu_->Popup(screen.X, screen.Y);
}

}  // namespace ui
