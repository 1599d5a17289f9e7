#include "ui/automation.h"

#include <sstream>

#include "base/text.h"
#include "ui/application.h"
#include "ui/graphic_controls.h"
#include "ui/std_controls.h"
#include "ui/sysutils.h"

namespace ui::automation {
namespace {

bool Matches(const std::wstring& a, const std::wstring& b) { return base::EqualsIgnoreCase(a, b); }

TPoint FormPoint(TControl& control, std::optional<TPoint> at) {
  const TRect r =
      dynamic_cast<TForm*>(&control) ? TRect{0, 0, control.Width(), control.Height()} : control.FormRect();
  const TPoint local = at.value_or(TPoint{r.Width() / 2, r.Height() / 2});
  return {r.Left + local.X, r.Top + local.Y};
}

UINT DownMessage(TMouseButton button) {
  return button == TMouseButton::mbRight    ? WM_RBUTTONDOWN
         : button == TMouseButton::mbMiddle ? WM_MBUTTONDOWN
                                            : WM_LBUTTONDOWN;
}

UINT UpMessage(TMouseButton button) {
  return button == TMouseButton::mbRight    ? WM_RBUTTONUP
         : button == TMouseButton::mbMiddle ? WM_MBUTTONUP
                                            : WM_LBUTTONUP;
}

TShiftState ButtonShift(TMouseButton button) {
  return button == TMouseButton::mbRight ? ssRight : button == TMouseButton::mbMiddle ? ssMiddle : ssLeft;
}

}  // namespace

TForm* FindForm(const std::wstring& name) {
  TApplication& app = Application();
  if (name.empty()) return app.ActiveForm() ? app.ActiveForm() : app.MainForm();
  for (TForm* form : app.Forms()) {
    if (Matches(form->Name(), name) || Matches(form->ClassName(), name) || Matches(form->Caption(), name))
      return form;
  }
  return nullptr;
}

TControl* FindControl(TForm& form, const std::wstring& control) {
  if (control.size() > 1 && control[0] == L'#') {
    const int tag = StrToIntDef(control.substr(1), -1);
    return FindLastByTag<TControl>(form, tag);
  }
  return dynamic_cast<TControl*>(form.FindComponent(control));
}

TControl* FindAnyControl(const std::wstring& path) {
  const size_t dot = path.find(L'.');
  if (dot != std::wstring::npos) {
    TForm* form = FindForm(path.substr(0, dot));
    return form ? FindControl(*form, path.substr(dot + 1)) : nullptr;
  }
  TApplication& app = Application();
  if (TForm* active = app.ActiveForm()) {
    if (TControl* control = FindControl(*active, path)) return control;
  }
  for (TForm* form : app.Forms()) {
    if (!form->Visible()) continue;
    if (TControl* control = FindControl(*form, path)) return control;
  }
  return nullptr;
}

TMenuItem* FindMenuItem(const std::wstring& name) {
  for (TForm* form : Application().Forms()) {
    for (int i = 0; i < form->ComponentCount(); ++i) {
      auto* item = dynamic_cast<TMenuItem*>(form->Components(i));
      if (item && (Matches(item->Name(), name) || StripAccelerators(item->Caption()) == name)) return item;
    }
  }
  return nullptr;
}

TTrayIcon* FindTrayIcon() {
  for (TForm* form : Application().Forms()) {
    for (int i = 0; i < form->ComponentCount(); ++i) {
      if (auto* tray = dynamic_cast<TTrayIcon*>(form->Components(i))) return tray;
    }
  }
  return nullptr;
}

void Press(TControl& control, std::optional<TPoint> at, TMouseButton button) {
  if (TForm* form = control.ParentForm())
    form->MouseInput(DownMessage(button), FormPoint(control, at), ButtonShift(button));
}

void Move(TControl& control, TPoint at, TShiftState shift) {
  if (TForm* form = control.ParentForm()) form->MouseInput(WM_MOUSEMOVE, FormPoint(control, at), shift);
}

void Release(TControl& control, std::optional<TPoint> at, TMouseButton button) {
  if (TForm* form = control.ParentForm()) form->MouseInput(UpMessage(button), FormPoint(control, at), 0);
}

void Click(TControl& control, std::optional<TPoint> at) {
  Press(control, at);
  Release(control, at);
}

void DoubleClick(TControl& control, std::optional<TPoint> at) {
  Click(control, at);
  if (TForm* form = control.ParentForm()) form->MouseInput(WM_LBUTTONDBLCLK, FormPoint(control, at), ssLeft);
  Release(control, at);
}

void Drag(TControl& control, int dx, int dy, int steps) {
  TForm* form = control.ParentForm();
  if (!form) return;
  // Form coordinates, fixed at the start: the control may move under the pointer.
  const TPoint start = FormPoint(control, std::nullopt);
  form->MouseInput(WM_LBUTTONDOWN, start, ssLeft);
  steps = std::max(steps, 1);
  for (int i = 1; i <= steps; ++i) {
    form->MouseInput(WM_MOUSEMOVE, {start.X + dx * i / steps, start.Y + dy * i / steps}, ssLeft);
  }
  form->MouseInput(WM_LBUTTONUP, {start.X + dx, start.Y + dy}, 0);
}

std::string DescribeState(const TControl& control) {
  std::ostringstream out;
  out << "class=" << base::WideToUtf8(control.ClassName()) << " name=" << base::WideToUtf8(control.Name())
      << " tag=" << control.Tag() << " left=" << control.Left() << " top=" << control.Top()
      << " width=" << control.Width() << " height=" << control.Height() << " visible=" << control.Visible()
      << " showing=" << control.Showing() << " enabled=" << control.Enabled();
  auto text = [&out](const char* key, const std::wstring& value) {
    out << " " << key << "=\"" << base::WideToUtf8(value) << "\"";
  };
  if (const auto* label = dynamic_cast<const TLabel*>(&control)) text("caption", label->Caption());
  if (const auto* std = dynamic_cast<const TStdControl*>(&control)) text("caption", std->Caption());
  if (const auto* form = dynamic_cast<const TForm*>(&control)) text("caption", form->Caption());
  if (const auto* check = dynamic_cast<const TCheckBox*>(&control)) out << " checked=" << check->Checked();
  if (const auto* radio = dynamic_cast<const TRadioButton*>(&control)) out << " checked=" << radio->Checked();
  if (const auto* combo = dynamic_cast<const TComboBox*>(&control)) {
    out << " itemindex=" << combo->ItemIndex();
    text("text", combo->Text());
  }
  if (const auto* bar = dynamic_cast<const TProgressBar*>(&control)) out << " position=" << bar->Position();
  if (const auto* track = dynamic_cast<const TTrackBar*>(&control)) out << " position=" << track->Position();
  if (const auto* book = dynamic_cast<const TNotebook*>(&control)) text("page", book->ActivePage());
  if (const auto* image = dynamic_cast<const TImage*>(&control)) {
    out << " picture=" << image->Picture()->Width() << "x" << image->Picture()->Height();
  }
  return out.str();
}

bool Screenshot(TForm& form, const std::string& hostPath) {
  FormPeer* peer = form.Peer();
  return peer && peer->RenderToPng(hostPath);
}

TForm* FindFormByWindow(HWND window) {
  if (!window || !Application().Session()) return nullptr;
  for (TForm* form : Application().Forms()) {
    if (form->Handle() == window) return form;
  }
  return nullptr;
}

bool ScreenshotWindow(TForm& form, const std::string& hostPath, bool active) {
  FormPeer* peer = form.Peer();
  return peer && peer->RenderWindowToPng(hostPath, active);
}

}  // namespace ui::automation
