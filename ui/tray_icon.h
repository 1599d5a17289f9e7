// The notification-area icon of the samples' TCTrayIcon: a hint, an icon
// (its own, or picture IconIndex of an image list), a popup menu opened when
// the right button is released, restore on double click, and hiding the
// application to the tray.
//
// On a machine the icon lives in the session's notification area
// (Shell_NotifyIconW on the application window, Visible off as NIS_HIDDEN),
// and its clicks come back as the callback message to that window. A
// desktop with a tray of its own shows a mirror of it (the backend's peer),
// whose clicks count the same. With neither, the forms are never hidden for
// it (they are minimised instead), so the program stays reachable.
#pragma once

#include <memory>
#include <string>

#include "ui/backend.h"
#include "ui/controls.h"
#include "ui/graphics.h"
#include "ui/image_list.h"

namespace ui {

class TPopupMenu;

class TTrayIcon : public TComponent, private TImageListClient {
 public:
  explicit TTrayIcon(TComponent* owner);
  ~TTrayIcon() override;
  const wchar_t* ClassName() const override { return L"TCTrayIcon"; }

  const std::wstring& Hint() const { return hint_; }
  void SetHint(std::wstring hint);
  TPicture* Icon() { return &icon_; }
  const TPicture* Icon() const { return &icon_; }
  // With a list, the tray shows its picture IconIndex (nothing while the
  // index lies outside it) instead of Icon.
  TImageList* Icons() const { return icons_; }
  void SetIcons(TImageList* icons);
  int IconIndex() const { return iconIndex_; }
  void SetIconIndex(int index);
  // The picture the tray shows; empty for none.
  const TPicture& ShownIcon() const;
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

  // Where the machine's notification area has the icon: the window and id
  // it was added with; nullptr while it is not there.
  HWND NotifyWindow() const { return notifyWindow_; }
  UINT NotifyId() const { return id_; }

  // Double click: shows the application, then OnRestore.
  TNotifyEvent OnDblClick;
  TNotifyEvent OnRestore;
  // Input from the desktop's tray.
  void DoubleClicked();
  // Releasing the right button opens the popup menu at that screen point.
  void RightButtonReleased(TPoint screen);

 private:
  void Update();
  void UpdateNotificationArea();
  // The application window's hook: the callback message of this icon.
  bool CallbackMessage(const TMessage& message);
  void ImagesChanged(TImageList& list) override;
  void ImagesGone(TImageList& list) override;

  std::wstring hint_;
  TPicture icon_;
  bool visible_ = true;
  bool minimizeToTray_ = true;
  bool hidden_ = false;
  TPopupMenu* popupMenu_ = nullptr;
  TImageList* icons_ = nullptr;
  int iconIndex_ = 0;
  std::unique_ptr<TrayPeer> peer_;
  UINT id_;
  UINT callbackMessage_ = 0;
  HWND notifyWindow_ = nullptr;
  int hookId_ = 0;
};

using TCTrayIcon = TTrayIcon;

}  // namespace ui
