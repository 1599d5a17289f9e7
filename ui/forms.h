// Forms: top-level windows with their controls, events, modal showing,
// window shape and window procedure.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/backend.h"
#include "ui/controls.h"
#include "ui/graphics.h"
#include "ui/region.h"

namespace ui {

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition {
  poDesigned,
  poDefault,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
// Any of the handler kinds a form file can name.
using THandler = std::variant<TNotifyEvent, TMouseEvent, TMouseMoveEvent, TCloseEvent>;

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;
  const wchar_t* ClassName() const override { return L"TForm"; }
  // The window class in the session: the form class's own name.
  virtual std::wstring WindowClassName() const { return ClassName(); }
  TForm* ParentForm() const override { return const_cast<TForm*>(this); }
  bool Showing() const override { return Visible(); }
  void BeforeDestruction() override;

  // Fires OnCreate; Application().CreateForm calls it after construction.
  void AfterConstruction();

  const std::wstring& Caption() const { return caption_; }
  void SetCaption(std::wstring caption);
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle style);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  // The form's bounds are its client area on the screen; the frame of a
  // captioned window lies around them (WindowRect).
  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  void SetClientWidth(int width) { SetWidth(width); }
  void SetClientHeight(int height) { SetHeight(height); }
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool on) { doubleBuffered_ = on; }
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFont* Font() { return &font_; }
  TPicture* Icon() { return &icon_; }
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState state);

  // The frame Windows draws around a form of this border style: border
  // width and caption height (both 0 for bsNone).
  struct TFrameSize {
    int border;
    int caption;
  };
  TFrameSize FrameSize() const;
  // The window rectangle on the screen, frame included.
  TRect WindowRect() const;

  // The form whose window owns this one's and is kept below it: the popup
  // parent when one is named; while modal, the form that was active when
  // ShowModal began; otherwise the main form, as the VCL makes every other
  // form owned by the main form, whose task-bar button stands for them all.
  // nullptr for the main form, and wherever the chain would lead back here.
  TForm* OwnerForm() const;
  TForm* PopupParent() const { return popupParent_; }
  // Ignored when `form` is this one or is owned by it, however indirectly.
  void SetPopupParent(TForm* form);

  // Window shape; nullopt is the plain rectangle.
  const std::optional<TRegion>& Region() const { return region_; }
  void SetRegion(std::optional<TRegion> region);

  // Shows, hides and closes as the VCL does: Close runs OnClose and, unless
  // the action is caNone, hides the form; closing the main form ends the
  // application; a modal form's Close ends its modal loop with mrCancel.
  void SetVisible(bool visible) override;
  void Close();
  // Shows the form and handles messages until ModalResult is set; returns it.
  int ShowModal();
  bool Modal() const { return modal_; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }
  // Makes the form the active one and fires OnActivate.
  void Activate();

  // The form's window in the session, made on first use (on the GUI
  // thread); a stand-in number when the application has no session.
  HWND Handle();
  // Runs the window procedure on the calling (GUI) thread.
  LRESULT Perform(UINT message, WPARAM wParam, LPARAM lParam);

  // Mouse input in client coordinates, as the native window delivers it:
  // it goes through the application hook, then to the control under the
  // pointer, or to the control holding the capture while a button is down.
  void MouseInput(UINT message, TPoint client, TShiftState shift);
  // The control holding the mouse capture, if any.
  TControl* CaptureControl() const { return capture_; }
  void ReleaseMouseCapture() { capture_ = nullptr; }

  // Handlers a form file may name, registered by the form's class.
  void RegisterHandler(const std::wstring& name, THandler handler);
  template <class Form, class... Args>
  void RegisterHandler(const std::wstring& name, void (Form::*method)(Args...)) {
    auto* self = static_cast<Form*>(this);
    RegisterHandler(name, THandler(std::function<void(Args...)>([self, method](Args... args) {
                      (self->*method)(std::forward<Args>(args)...);
                    })));
  }
  const THandler* FindHandler(const std::wstring& name) const;

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TCloseEvent OnClose;
  TNotifyEvent OnDestroy;

  // The renderer's window, made on first use when the application has a backend.
  FormPeer* Peer();
  void ControlChanged(TControl& control, TChange change);

 protected:
  // The window procedure: WM_CLOSE closes the form, WM_QUERYENDSESSION
  // agrees, WM_SYSCOMMAND minimises, restores or starts a drag move;
  // everything else is left to DefaultHandler.
  virtual void WndProc(TMessage& message);
  virtual void DefaultHandler(TMessage& message);

 private:
  void DispatchMouse(TControl* target, UINT message, TPoint client, TShiftState shift);
  void PlaceOnScreen();
  TForm* DirectOwner() const;

  std::wstring caption_;
  TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
  TPosition position_ = TPosition::poDesigned;
  bool doubleBuffered_ = false;
  TColor color_ = clBtnFace;
  TFont font_;
  TPicture icon_;
  TWindowState windowState_ = TWindowState::wsNormal;
  std::optional<TRegion> region_;
  bool modal_ = false;
  TForm* modalOwner_ = nullptr;
  TForm* popupParent_ = nullptr;
  int modalResult_ = 0;
  bool destroyed_ = false;
  bool placed_ = false;
  HWND handle_ = nullptr;
  bool sessionWindow_ = false;
  TControl* capture_ = nullptr;
  std::map<std::wstring, THandler> handlers_;
  std::unique_ptr<FormPeer> peer_;
};

}  // namespace ui

// Releases the mouse capture of the application's forms: later moves and
// the release go to whatever lies under the pointer.
BOOL ReleaseCapture();
