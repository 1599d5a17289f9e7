/*
 * Finds forms, controls, menu items and tray icons by text, plays mouse input into them and prints
 * their state as one line of text. The lookups walk the application's form list and hand back
 * plain pointers, which are good only as long as the form or component lives. Mouse input takes
 * one path: a point relative to the control becomes a form point in FormPoint and goes to
 * MouseInput of the control's parent form, so a control without a parent form gets nothing. No
 * state is kept here between calls, so a press stays open until the caller sends the release.
 */
#include "ui/automation.h"

#include <cstdio>
#include <sstream>

#include "base/text.h"
#include "ui/application.h"
#include "ui/graphic_controls.h"
#include "ui/list_boxes.h"
#include "ui/std_controls.h"
#include "ui/sysutils.h"

namespace ui::automation {
namespace {

bool Matches(const std::wstring& a, const std::wstring& b) { return base::EqualsIgnoreCase(a, b); }

// Turns a control-relative point into form coordinates, taking the centre when none is given. A
// form starts at 0,0 here because its own position is no offset inside itself. For a control with
// the form rectangle 10,20,110,50 and no point, local is (50,15) and the result (60,35).
TPoint FormPoint(TControl& control, std::optional<TPoint> at) {
  const TRect r =
      dynamic_cast<TForm*>(&control) ? TRect{0, 0, control.Width(), control.Height()} : control.FormRect();
  const TPoint local = at.value_or(TPoint{r.Width() / 2, r.Height() / 2});
  return {r.Left + local.X, r.Top + local.Y};
}

// Where a drag takes hold of the control: a track bar by its thumb, any
// other control at its centre.
std::optional<TPoint> GrabPoint(const TControl& control) {
  // The thumb's middle is handed to FormPoint as a control-relative point; nullopt makes FormPoint
  // choose the centre.
  const auto* track = dynamic_cast<const TTrackBar*>(&control);
  if (!track) return std::nullopt;
  const TRect thumb = track->ThumbRect();
  return TPoint{(thumb.Left + thumb.Right) / 2, (thumb.Top + thumb.Bottom) / 2};
}

// A button that is neither right nor middle counts as left, here and in the two functions below,
// so the three have to agree on each button.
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
  // The result is still null when there is neither an active nor a main form.
  if (name.empty()) return app.ActiveForm() ? app.ActiveForm() : app.MainForm();
  for (TForm* form : app.Forms()) {
    // The oldest form that matches in any of the three ways wins, so an earlier form's caption
    // beats a later form's name, and of two forms of one class the first created is found.
    if (Matches(form->Name(), name) || Matches(form->ClassName(), name) || Matches(form->Caption(), name))
      return form;
  }
  return nullptr;
}

TControl* FindControl(TForm& form, const std::wstring& control) {
  // "#12" asks for tag 12. A lone "#" is looked up as a name, and text after the "#" that is no
  // number turns into tag -1.
  if (control.size() > 1 && control[0] == L'#') {
    const int tag = StrToIntDef(control.substr(1), -1);
    return FindLastByTag<TControl>(form, tag);
  }
  // A component of that name that is not a TControl gives nullptr, like a missing one.
  return dynamic_cast<TControl*>(form.FindComponent(control));
}

TControl* FindAnyControl(const std::wstring& path, bool orHidden) {
  // The first dot splits the path: "Main.Edit1" looks for Edit1 in the form Main. Only that form
  // is searched, and orHidden plays no part. An empty form part, as in ".Edit1", means the active
  // form, else the main one.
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
  if (!orHidden) return nullptr;
  // The shown forms have already failed by now, so only a hidden form can add a match in this
  // pass.
  for (TForm* form : app.Forms()) {
    if (TControl* control = FindControl(*form, path)) return control;
  }
  return nullptr;
}

TMenuItem* FindMenuItem(const std::wstring& name) {
  for (TForm* form : Application().Forms()) {
    for (int i = 0; i < form->ComponentCount(); ++i) {
      auto* item = dynamic_cast<TMenuItem*>(form->Components(i));
      // The name is compared without regard to case, the caption exactly: an item captioned
      // "&Open" answers to "Open" but not to "open" unless its name matches. Disabled and
      // invisible items are found too.
      if (item && (Matches(item->Name(), name) || StripAccelerators(item->Caption()) == name)) return item;
    }
  }
  return nullptr;
}

TTrayIcon* FindTrayIcon(const std::wstring& name) {
  for (TForm* form : Application().Forms()) {
    for (int i = 0; i < form->ComponentCount(); ++i) {
      auto* tray = dynamic_cast<TTrayIcon*>(form->Components(i));
      // Visibility is not tested, so a caller that needs a shown icon has to ask for it.
      if (tray && (name.empty() || Matches(tray->Name(), name))) return tray;
    }
  }
  return nullptr;
}

void ClickTrayIcon(TTrayIcon& tray, platform::NotifyIconClick click) {
  // A notify window means the icon sits in the machine's notification area, and the click takes
  // the way through the platform. Without one the icon's own handlers are called directly; clicks
  // other than double and right then do nothing, and a right click reports position 0,0.
  if (tray.NotifyWindow()) {
    platform::ClickNotifyIcon(tray.NotifyWindow(), tray.NotifyId(), click);
  } else if (click == platform::NotifyIconClick::DoubleClick) {
    tray.DoubleClicked();
  } else if (click == platform::NotifyIconClick::RightClick) {
    tray.RightButtonReleased({0, 0});
  }
}

void Press(TControl& control, std::optional<TPoint> at, TMouseButton button) {
  if (TForm* form = control.ParentForm())
    form->MouseInput(DownMessage(button), FormPoint(control, at), ButtonShift(button));
}

void Move(TControl& control, TPoint at, TShiftState shift) {
  if (TForm* form = control.ParentForm()) form->MouseInput(WM_MOUSEMOVE, FormPoint(control, at), shift);
}

// The shift state is 0 because the button no longer counts as held once the up message arrives,
// whereas Press reports its button as down.
void Release(TControl& control, std::optional<TPoint> at, TMouseButton button) {
  if (TForm* form = control.ParentForm()) form->MouseInput(UpMessage(button), FormPoint(control, at), 0);
}

// The point is worked out anew for the release, so it follows a control that the press has moved.
// The control is used again there and must outlive whatever handlers the press runs.
void Click(TControl& control, std::optional<TPoint> at) {
  Press(control, at);
  Release(control, at);
}

// Sends down, up, double-click, up: as in Windows, the double-click message takes the place of the
// second down, and the last release ends it.
void DoubleClick(TControl& control, std::optional<TPoint> at) {
  Click(control, at);
  if (TForm* form = control.ParentForm()) form->MouseInput(WM_LBUTTONDBLCLK, FormPoint(control, at), ssLeft);
  Release(control, at);
}

void Drag(TControl& control, int dx, int dy, int steps) {
  TForm* form = control.ParentForm();
  if (!form) return;
  // Form coordinates, fixed at the start: the control may move under the pointer.
  const TPoint start = FormPoint(control, GrabPoint(control));
  form->MouseInput(WM_LBUTTONDOWN, start, ssLeft);
  // With zero or fewer steps the loop would send no move at all; one step goes the whole way at
  // once.
  steps = std::max(steps, 1);
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing keeps rounding from adding up and makes the last move land on
    // the full distance: dx 10 in 4 steps gives 2, 5, 7, 10.
    form->MouseInput(WM_MOUSEMOVE, {start.X + dx * i / steps, start.Y + dy * i / steps}, ssLeft);
  }
  form->MouseInput(WM_LBUTTONUP, {start.X + dx, start.Y + dy}, 0);
}

namespace {

// Quoted as the state line quotes texts.
std::string Quoted(const std::wstring& text) { return "\"" + base::WideToUtf8(text) + "\""; }

// $00BBGGRR, as the VCL writes a TColor.
std::string ColorText(TColor color) {
  // The text needs 10 bytes: "$", eight hex digits and the terminating zero. The cast to unsigned
  // keeps a colour with its top bit set at eight digits.
  char text[16];
  std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(color));
  return text;
}

std::string FontText(const TFont& font) {
  // Bit n of Style() goes with entry n, so the order must follow the style flags. A style of 5
  // (bits 0 and 2) prints fsBold,fsUnderline.
  static const char* const kStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
  std::string styles;
  for (int bit = 0; bit < 4; ++bit) {
    if (font.Style() & (1u << bit)) styles += (styles.empty() ? "" : ",") + std::string(kStyles[bit]);
  }
  return " font=" + Quoted(font.Name()) + " fontsize=" + std::to_string(font.Size()) +
         " fontcolor=" + ColorText(font.Color()) + " fontstyle=[" + styles + "]";
}

std::string RegionText(const std::optional<TRegion>& region) {
  // The text starts with a space, as FontText's does, so that it can be appended to a line already
  // begun.
  if (!region) return " region=none";
  const TRect& box = region->bounds;
  return " region=" + std::to_string(box.Left) + "," + std::to_string(box.Top) + "," +
         std::to_string(box.Right) + "," + std::to_string(box.Bottom) +
         " regionrects=" + std::to_string(region->rects.size());
}

const char* WindowStateName(TWindowState state) {
  switch (state) {
    case TWindowState::wsNormal:
      return "wsNormal";
    case TWindowState::wsMinimized:
      return "wsMinimized";
    case TWindowState::wsMaximized:
      return "wsMaximized";
  }
  return "";
}

const char* ShapeName(TShapeType shape) {
  // Indexed by the enum's value without a range check: the names must keep the order of
  // TShapeType, and a new shape needs an entry here.
  static const char* const kNames[] = {"stRectangle",   "stSquare",  "stRoundRect",
                                       "stRoundSquare", "stEllipse", "stCircle"};
  return kNames[static_cast<int>(shape)];
}

}  // namespace

std::string DescribeState(const TControl& control) {
  std::ostringstream out;
  // Every control gets these fields first; flags print as 0 or 1. The casts below do not exclude
  // each other, so a control that is several of these types gets the part of each, in this order,
  // and one that is none of them ends after the common fields.
  out << "class=" << base::WideToUtf8(control.ClassName()) << " name=" << base::WideToUtf8(control.Name())
      << " tag=" << control.Tag() << " left=" << control.Left() << " top=" << control.Top()
      << " width=" << control.Width() << " height=" << control.Height() << " visible=" << control.Visible()
      << " showing=" << control.Showing() << " enabled=" << control.Enabled();
  if (const auto* label = dynamic_cast<const TLabel*>(&control))
    out << " caption=" << Quoted(label->Caption()) << FontText(*label->Font());
  if (const auto* std = dynamic_cast<const TStdControl*>(&control))
    out << " caption=" << Quoted(std->Caption()) << FontText(*std->Font());
  if (const auto* form = dynamic_cast<const TForm*>(&control)) {
    out << " caption=" << Quoted(form->Caption()) << " windowstate=" << WindowStateName(form->WindowState())
        << RegionText(form->Region());
  }
  if (const auto* check = dynamic_cast<const TCheckBox*>(&control)) out << " checked=" << check->Checked();
  if (const auto* radio = dynamic_cast<const TRadioButton*>(&control)) out << " checked=" << radio->Checked();
  if (const auto* combo = dynamic_cast<const TComboBox*>(&control))
    out << " itemindex=" << combo->ItemIndex() << " text=" << Quoted(combo->Text());
  if (const auto* list = dynamic_cast<const TListBox*>(&control))
    out << " items=" << list->Count() << " itemindex=" << list->ItemIndex() << FontText(*list->Font());
  if (const auto* folders = dynamic_cast<const TDirectoryListBox*>(&control))
    out << " directory=" << Quoted(folders->Directory());
  if (const auto* bar = dynamic_cast<const TProgressBar*>(&control)) out << " position=" << bar->Position();
  if (const auto* track = dynamic_cast<const TTrackBar*>(&control)) out << " position=" << track->Position();
  if (const auto* book = dynamic_cast<const TNotebook*>(&control))
    out << " page=" << Quoted(book->ActivePage());
  if (const auto* image = dynamic_cast<const TImage*>(&control)) {
    const TPicture& picture = *image->Picture();
    out << " picture=" << picture.Width() << "x" << picture.Height()
        << " source=" << Quoted(picture.Source());
  }
  if (const auto* shape = dynamic_cast<const TShape*>(&control)) {
    out << " shape=" << ShapeName(shape->Shape()) << " pencolor=" << ColorText(shape->Pen()->Color())
        << " brushcolor=" << ColorText(shape->Brush()->Color());
  }
  return out.str();
}

std::string DescribeState(const TTrayIcon& tray) {
  std::ostringstream out;
  // visible and intray come from different sources and can differ: intray only tells whether the
  // icon has a notify window.
  out << "class=" << base::WideToUtf8(tray.ClassName()) << " name=" << base::WideToUtf8(tray.Name())
      << " visible=" << tray.Visible() << " intray=" << (tray.NotifyWindow() != nullptr)
      << " apphidden=" << tray.ApplicationHidden() << " hint=" << Quoted(tray.Hint())
      << " icon=" << Quoted(tray.ShownIcon().Source());
  return out.str();
}

std::string DescribeState(const TMenuItem& item) {
  std::string items, checked;
  for (int i = 0; i < item.Count(); ++i) {
    const TMenuItem& sub = *item.Items(i);
    // Skipping here keeps an invisible sub-item out of both lists, even when it is checked. Only
    // direct sub-items are listed, not those nested deeper.
    if (!sub.Visible()) continue;
    items += (items.empty() ? "" : ",") + Quoted(sub.Caption());
    if (sub.Checked()) checked += (checked.empty() ? "" : ",") + Quoted(sub.Caption());
  }
  std::ostringstream out;
  out << "class=" << base::WideToUtf8(item.ClassName()) << " name=" << base::WideToUtf8(item.Name())
      << " caption=" << Quoted(item.Caption()) << " visible=" << item.Visible()
      << " enabled=" << item.Enabled() << " checked=" << item.Checked() << " items=[" << items
      << "] checkeditems=[" << checked << "]";
  return out.str();
}

bool Screenshot(TForm& form, const std::string& hostPath) {
  FormPeer* peer = form.Peer();
  return peer && peer->RenderToPng(hostPath);
}

TForm* FindFormByWindow(HWND window) {
  // A null window is refused first, or it would match a form whose Handle() is null.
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
