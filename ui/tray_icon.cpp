#include "ui/tray_icon.h"

#include "ui/application.h"
#include "ui/forms.h"
#include "ui/menus.h"

namespace ui {

TTrayIcon::TTrayIcon(TComponent* owner) : TComponent(owner) {
  if (Backend* backend = Application().GetBackend()) peer_ = backend->CreateTrayPeer(*this);
  icon_.OnChange = [this] { Update(); };
}

TTrayIcon::~TTrayIcon() = default;

void TTrayIcon::Update() {
  if (peer_) peer_->Update();
}

void TTrayIcon::SetHint(std::wstring hint) {
  hint_ = std::move(hint);
  Update();
}

void TTrayIcon::SetVisible(bool visible) {
  visible_ = visible;
  Update();
}

bool TTrayIcon::TrayAvailable() const { return !peer_ || peer_->Available(); }

void TTrayIcon::HideApplication() {
  hidden_ = true;
  // Without a tray on the desktop, hiding would leave no way back.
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
