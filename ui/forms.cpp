#include "ui/forms.h"

#include <atomic>

#include "ui/application.h"
#include "ui/session_link.h"
#include "ui/std_controls.h"

namespace ui {
namespace {

std::atomic<uintptr_t> nextStandInHandle{0x10000};

WPARAM MouseKeys(TShiftState shift) {
  WPARAM keys = 0;
  if (shift & ssLeft) keys |= MK_LBUTTON;
  if (shift & ssRight) keys |= MK_RBUTTON;
  if (shift & ssMiddle) keys |= MK_MBUTTON;
  if (shift & ssShift) keys |= MK_SHIFT;
  if (shift & ssCtrl) keys |= MK_CONTROL;
  return keys;
}

struct MouseKind {
  bool down = false;
  bool up = false;
  bool doubleClick = false;
  TMouseButton button = TMouseButton::mbLeft;
};

MouseKind Classify(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
      return {true, false, false, TMouseButton::mbLeft};
    case WM_LBUTTONDBLCLK:
      return {true, false, true, TMouseButton::mbLeft};
    case WM_LBUTTONUP:
      return {false, true, false, TMouseButton::mbLeft};
    case WM_RBUTTONDOWN:
      return {true, false, false, TMouseButton::mbRight};
    case WM_RBUTTONDBLCLK:
      return {true, false, true, TMouseButton::mbRight};
    case WM_RBUTTONUP:
      return {false, true, false, TMouseButton::mbRight};
    case WM_MBUTTONDOWN:
      return {true, false, false, TMouseButton::mbMiddle};
    case WM_MBUTTONDBLCLK:
      return {true, false, true, TMouseButton::mbMiddle};
    case WM_MBUTTONUP:
      return {false, true, false, TMouseButton::mbMiddle};
    default:
      return {};
  }
}

}  // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  TWinControl::SetVisible(false);
  SetBounds(0, 0, 320, 240);
  handle_ = reinterpret_cast<HWND>(nextStandInHandle.fetch_add(4));
  font_.OnChange = [this] { Changed(TChange::State); };
  icon_.OnChange = [this] { Changed(TChange::State); };
  Application().RegisterForm(this);
}

TForm::~TForm() {
  if (TApplication* app = TApplication::Current()) {
    for (TForm* form : app->Forms()) {
      if (form->popupParent_ == this) form->popupParent_ = nullptr;
      if (form->modalOwner_ == this) form->modalOwner_ = nullptr;
    }
  }
  peer_.reset();
  if (TApplication* app = TApplication::Current(); app && sessionWindow_ && app->Session()) {
    app->Session()->DestroyFormWindow(*this);
  }
  if (TApplication* app = TApplication::Current()) app->RemoveForm(this);
}

void TForm::BeforeDestruction() {
  if (destroyed_) return;
  destroyed_ = true;
  if (OnDestroy) OnDestroy(this);
}

void TForm::AfterConstruction() {
  Handle();
  if (OnCreate) OnCreate(this);
}

HWND TForm::Handle() {
  TApplication& app = Application();
  if (!sessionWindow_ && app.Session()) {
    app.Send([&] {
      if (sessionWindow_) return;
      if (const HWND window = app.Session()->CreateFormWindow(*this)) {
        handle_ = window;
        sessionWindow_ = true;
        app.Session()->Mirror(*this);
      }
    });
  }
  return handle_;
}

void TForm::SetCaption(std::wstring caption) {
  caption_ = std::move(caption);
  Changed(TChange::State);
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  borderStyle_ = style;
  Changed(TChange::State);
}

void TForm::SetColor(TColor color) {
  color_ = color;
  Changed(TChange::Paint);
}

void TForm::SetWindowState(TWindowState state) {
  if (state == windowState_) return;
  windowState_ = state;
  Changed(TChange::State);
}

void TForm::SetRegion(std::optional<TRegion> region) {
  region_ = std::move(region);
  Changed(TChange::State);
}

TForm::TFrameSize TForm::FrameSize() const {
  // Windows' classic metrics at 96 DPI: fixed or sizing frame, caption or
  // small (tool window) caption, each with its one-pixel line below.
  switch (borderStyle_) {
    case TFormBorderStyle::bsNone:
      return {0, 0};
    case TFormBorderStyle::bsSizeable:
      return {4, 19};
    case TFormBorderStyle::bsToolWindow:
      return {3, 16};
    case TFormBorderStyle::bsSizeToolWin:
      return {4, 16};
    default:
      return {3, 19};
  }
}

TRect TForm::WindowRect() const {
  const TFrameSize frame = FrameSize();
  return {Left() - frame.border, Top() - frame.border - frame.caption, Left() + Width() + frame.border,
          Top() + Height() + frame.border};
}

TForm* TForm::DirectOwner() const {
  if (popupParent_) return popupParent_;
  if (modal_ && modalOwner_) return modalOwner_;
  TForm* main = Application().MainForm();
  return main != this ? main : nullptr;
}

TForm* TForm::OwnerForm() const {
  TForm* owner = DirectOwner();
  // Every form is passed at most once on a chain without a loop.
  size_t steps = Application().Forms().size();
  for (const TForm* above = owner; above; above = above->DirectOwner()) {
    if (above == this || steps-- == 0) return nullptr;
  }
  return owner;
}

void TForm::SetPopupParent(TForm* form) {
  for (const TForm* above = form; above; above = above->OwnerForm()) {
    if (above == this) return;
  }
  popupParent_ = form;
  Changed(TChange::State);
}

void TForm::PlaceOnScreen() {
  if (placed_) return;
  placed_ = true;
  TPoint screen{1024, 768};
  if (Backend* backend = Application().GetBackend()) screen = backend->ScreenSize();
  TRect around{0, 0, screen.X, screen.Y};
  TForm* main = Application().MainForm();
  if ((position_ == TPosition::poMainFormCenter || position_ == TPosition::poOwnerFormCenter) && main &&
      main != this) {
    around = main->BoundsRect();
  } else if (position_ != TPosition::poScreenCenter && position_ != TPosition::poDesktopCenter) {
    return;
  }
  SetBounds(around.Left + (around.Width() - Width()) / 2, around.Top + (around.Height() - Height()) / 2,
            Width(), Height());
}

void TForm::SetVisible(bool visible) {
  if (visible == Visible()) return;
  if (visible) {
    Peer();
    PlaceOnScreen();
    if (OnShow) OnShow(this);
    TWinControl::SetVisible(true);
    Activate();
  } else {
    if (OnHide) OnHide(this);
    TWinControl::SetVisible(false);
    TApplication& app = Application();
    if (app.activeForm_ == this) app.activeForm_ = nullptr;
  }
}

void TForm::Activate() {
  TApplication& app = Application();
  if (peer_) peer_->BringToFront();
  if (app.activeForm_ == this) return;
  app.activeForm_ = this;
  if (OnActivate) OnActivate(this);
}

void TForm::Close() {
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  if (Application().MainForm() == this) {
    Application().Terminate();
  } else if (action == TCloseAction::caMinimize) {
    SetWindowState(TWindowState::wsMinimized);
  } else {
    Hide();
  }
}

int TForm::ShowModal() {
  TApplication& app = Application();
  TForm* previous = app.ActiveForm();
  modalOwner_ = previous != this && previous && previous->Visible() ? previous : nullptr;
  modal_ = true;
  modalResult_ = mrNone;
  Show();
  for (;;) {
    while (modalResult_ == mrNone && !app.Terminated()) app.HandleMessage();
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) OnClose(this, action);
    if (action != TCloseAction::caNone || app.Terminated()) break;
    modalResult_ = mrNone;
  }
  modal_ = false;
  Hide();
  if (previous && previous != this && previous->Visible()) previous->Activate();
  return modalResult_;
}

LRESULT TForm::Perform(UINT message, WPARAM wParam, LPARAM lParam) {
  TMessage m{message, wParam, lParam, 0};
  WndProc(m);
  return m.Result;
}

void TForm::WndProc(TMessage& message) {
  if (message.Msg == WM_CLOSE) {
    Close();
    return;
  }
  // A form agrees to the end of the session (there is no CloseQuery to ask);
  // the application window's WM_ENDSESSION ends the program.
  if (message.Msg == WM_QUERYENDSESSION) {
    message.Result = TRUE;
    return;
  }
  if (message.Msg == WM_SYSCOMMAND) {
    const WPARAM command = message.WParam & 0xFFF0;
    if (command == SC_MINIMIZE) {
      if (Application().MainForm() == this) {
        Application().Minimize();
      } else {
        SetWindowState(TWindowState::wsMinimized);
      }
    } else if (command == SC_RESTORE) {
      SetWindowState(TWindowState::wsNormal);
    } else if (command == SC_MOVE && Peer()) {
      Peer()->StartDragMove();
    }
    return;
  }
  DefaultHandler(message);
}

void TForm::DefaultHandler(TMessage& message) { message.Result = 0; }

void TForm::MouseInput(UINT message, TPoint client, TShiftState shift) {
  MSG msg{handle_,
          message,
          MouseKeys(shift),
          MakeMouseLParam(client.X, client.Y),
          static_cast<DWORD>(Application().Clock().Now()),
          {Left() + client.X, Top() + client.Y}};
  if (Application().FilterMessage(msg)) return;
  const MouseKind kind = Classify(message);
  TControl* target = capture_;
  if (!target || kind.down) target = ControlAtPos(client);
  if (!target) target = this;
  DispatchMouse(target, message, client, shift);
}

void TForm::DispatchMouse(TControl* target, UINT message, TPoint client, TShiftState shift) {
  const TRect rect = target == this ? TRect{0, 0, Width(), Height()} : target->FormRect();
  const int x = client.X - rect.Left;
  const int y = client.Y - rect.Top;
  const MouseKind kind = Classify(message);
  if (kind.down) {
    capture_ = target;
    if (kind.doubleClick) {
      target->DblClick();
      shift |= ssDouble;
    }
    target->MouseDown(kind.button, shift, x, y);
  } else if (kind.up) {
    const bool pressed = capture_ == target;
    capture_ = nullptr;
    // As the VCL does: the click comes before OnMouseUp, and only when the
    // button goes up inside the control it went down on.
    if (pressed && kind.button == TMouseButton::mbLeft && x >= 0 && y >= 0 && x < rect.Width() &&
        y < rect.Height()) {
      target->Click();
    }
    target->MouseUp(kind.button, shift, x, y);
  } else if (message == WM_MOUSEMOVE) {
    target->MouseMove(shift, x, y);
  }
}

void TForm::RegisterHandler(const std::wstring& name, THandler handler) {
  handlers_[name] = std::move(handler);
}

const THandler* TForm::FindHandler(const std::wstring& name) const {
  const auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : &it->second;
}

FormPeer* TForm::Peer() {
  if (!peer_) {
    if (Backend* backend = Application().GetBackend()) peer_ = backend->CreatePeer(*this);
  }
  return peer_.get();
}

void TForm::ControlChanged(TControl& control, TChange change) {
  if (peer_) peer_->ControlChanged(control, change);
  if (&control == this && sessionWindow_ && change != TChange::Paint) Application().Session()->Mirror(*this);
}

}  // namespace ui

BOOL ReleaseCapture() {
  for (ui::TForm* form : ui::Application().Forms()) form->ReleaseMouseCapture();
  return TRUE;
}
