// The notification-area icon of the samples' TCTrayIcon: a hint, an icon, a
// popup menu opened when the right button is released, restore on double
// click, and hiding the application to the tray. Where the desktop shows no
// tray the forms are never hidden for it, so the program stays reachable.
#pragma once

#include <memory>
#include <string>

#include "ui/backend.h"
#include "ui/controls.h"
#include "ui/graphics.h"

namespace ui {

class TPopupMenu;

class TTrayIcon : public TComponent {
 public:
  explicit TTrayIcon(TComponent* owner);
  ~TTrayIcon() override;
  const wchar_t* ClassName() const override { return L"TCTrayIcon"; }

  const std::wstring& Hint() const { return hint_; }
  void SetHint(std::wstring hint);
  TPicture* Icon() { return &icon_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }
  // The application's forms are hidden while it sits in the tray.
  bool MinimizeToTray() const { return minimizeToTray_; }
  void SetMinimizeToTray(bool on) { minimizeToTray_ = on; }

  // Hides the application's visible forms to the tray.
  void HideApplication();
  // Shows the main form again.
  void ShowApplication();
  bool ApplicationHidden() const { return hidden_; }
  bool TrayAvailable() const;

  // Double click: shows the application, then OnRestore.
  TNotifyEvent OnRestore;
  TNotifyEvent OnDblClick;
  // Input from the desktop (or automation).
  void DoubleClicked();
  // Releasing the right button opens the popup menu at that screen point.
  void RightButtonReleased(TPoint screen);

 private:
  void Update();
  std::wstring hint_;
  TPicture icon_;
  bool visible_ = true;
  bool minimizeToTray_ = true;
  bool hidden_ = false;
  TPopupMenu* popupMenu_ = nullptr;
  std::unique_ptr<TrayPeer> peer_;
};

using TCTrayIcon = TTrayIcon;

}  // namespace ui
