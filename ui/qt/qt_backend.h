// Renders the object model with Qt 6 Widgets. Constructing one makes the
// QApplication when there is none (offscreen when no display is set) and
// installs itself and the Qt dialogs in the current application.
#pragma once

#include <memory>

#include "ui/application.h"
#include "ui/backend.h"

namespace ui::qt {

class QtBackend : public Backend {
 public:
  // `realDialogs` off keeps the application's scripted dialogs (tests).
  explicit QtBackend(TApplication& app, bool realDialogs = true);
  ~QtBackend() override;

  std::unique_ptr<FormPeer> CreatePeer(TForm& form) override;
  std::unique_ptr<TrayPeer> CreateTrayPeer(TTrayIcon& icon) override;
  void WaitForEvents(uint64_t maxMilliseconds) override;
  void Wake() override;
  void WatchDescriptor(int descriptor, std::function<void()> ready) override;
  TPoint TextExtent(const TFont& font, const std::wstring& text, int wrapWidth) override;
  void Popup(TPopupMenu& menu, TPoint screen) override;
  TPoint ScreenSize() override;

 private:
  struct State;
  TApplication& app_;
  std::unique_ptr<State> state_;
};

}  // namespace ui::qt
