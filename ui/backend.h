// What a rendering backend does for the object model. The model never needs
// one (tests run without), and the Qt backend in ui/qt/ implements it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/controls.h"
#include "ui/graphics.h"

namespace ui {

class TForm;
class TPopupMenu;
class TTrayIcon;

// The native window of one form.
class FormPeer {
 public:
  virtual ~FormPeer() = default;
  // A control of the form (or the form itself) changed.
  virtual void ControlChanged(TControl& control, TChange change) = 0;
  // Starts moving the window with the mouse, as dragging a caption does.
  virtual void StartDragMove() = 0;
  virtual void BringToFront() = 0;
  // Writes the form's client area as it looks now to a PNG file.
  virtual bool RenderToPng(const std::string& hostPath) = 0;
  // Writes the whole window as the screen shows it (the frame drawn active
  // or inactive, nothing outside its region) to a PNG file of the size of
  // the form's WindowRect.
  virtual bool RenderWindowToPng(const std::string& hostPath, bool active) = 0;
};

// The native side of a tray icon.
class TrayPeer {
 public:
  virtual ~TrayPeer() = default;
  virtual void Update() = 0;
  // Whether the desktop shows tray icons at all.
  virtual bool Available() const = 0;
};

// A wait without a time limit.
inline constexpr uint64_t kNoTimeLimit = UINT64_MAX;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<FormPeer> CreatePeer(TForm& form) = 0;
  virtual std::unique_ptr<TrayPeer> CreateTrayPeer(TTrayIcon& icon) = 0;
  // Handles native events, returning once something was handled, Wake was
  // called, or `maxMilliseconds` of real time passed (kNoTimeLimit: never).
  virtual void WaitForEvents(uint64_t maxMilliseconds) = 0;
  // Any thread: makes a pending or future WaitForEvents return soon.
  virtual void Wake() = 0;
  // Calls `ready` whenever `descriptor` is readable, from whatever loop is
  // handling native events; -1 stops watching. `ready` must make it
  // unreadable (it is called again while the descriptor stays readable).
  virtual void WatchDescriptor(int descriptor, std::function<void()> ready) = 0;
  // Size of `text` in `font`; wrapped at `wrapWidth` pixels when above 0.
  virtual TPoint TextExtent(const TFont& font, const std::wstring& text, int wrapWidth) = 0;
  // Shows the menu at screen coordinates until an item is chosen or it is dismissed.
  virtual void Popup(TPopupMenu& menu, TPoint screen) = 0;
  virtual TPoint ScreenSize() = 0;
};

// TextExtent of the current application's backend, or an estimate from the
// font height without one.
TPoint MeasureText(const TFont& font, const std::wstring& text, int wrapWidth);

}  // namespace ui
