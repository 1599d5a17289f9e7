// Automation of the application's own windows, for tests in the process
// and, through AutomationServer, for kvmachine: find a form and a control,
// send mouse input as a user would, read a control's state, and render a
// form to PNG. Every function runs on the GUI thread.
#pragma once

#include <optional>
#include <string>

#include "platform/shell.h"
#include "ui/forms.h"
#include "ui/menus.h"
#include "ui/tray_icon.h"

namespace ui::automation {

// By name, class name or caption (without regard to case); empty: the
// active form, else the main form.
TForm* FindForm(const std::wstring& form);
// By name, or "#N" for the last control of tag N in component order.
TControl* FindControl(TForm& form, const std::wstring& control);
// "Form.Control" or just "Control" (searched in the shown forms, the active
// one first, then, with `orHidden`, in the hidden ones: a check may read a
// window in the tray, a click may not reach it); nullptr when none matches.
TControl* FindAnyControl(const std::wstring& path, bool orHidden = false);

// A menu item of any form by name, or by caption with the accelerators
// dropped; nullptr for none.
TMenuItem* FindMenuItem(const std::wstring& item);
// A tray icon of the application's forms by name; empty: the first one.
TTrayIcon* FindTrayIcon(const std::wstring& name = L"");
// A person's click on the tray icon: through the machine's notification
// area when the icon is there, else as the desktop's tray reports it.
void ClickTrayIcon(TTrayIcon& tray, platform::NotifyIconClick click);

// Mouse input at control-relative coordinates (the centre when omitted),
// delivered through the form exactly as native input is.
void Press(TControl& control, std::optional<TPoint> at = std::nullopt,
           TMouseButton button = TMouseButton::mbLeft);
void Move(TControl& control, TPoint at, TShiftState shift = ssLeft);
void Release(TControl& control, std::optional<TPoint> at = std::nullopt,
             TMouseButton button = TMouseButton::mbLeft);
void Click(TControl& control, std::optional<TPoint> at = std::nullopt);
void DoubleClick(TControl& control, std::optional<TPoint> at = std::nullopt);
// Press at the centre (a track bar's thumb), move in `steps` steps by
// (dx, dy), release there.
void Drag(TControl& control, int dx, int dy, int steps = 8);

// One line of "key=value" pairs: class, name, tag, bounds, visibility and
// the control's own state. Texts are quoted; colours are TColor as the VCL
// writes it ($00BBGGRR); a picture's source is the file it was loaded from
// or the name its loader gave it ("" when neither).
//   label, standard control: caption, font="NAME" fontsize=POINTS
//                            fontcolor=$.. fontstyle=[fsBold,...]
//   image: picture=WxH source="..."
//   shape: shape=stCircle pencolor=$.. brushcolor=$..
//   form:  caption, windowstate=wsNormal|wsMinimized|wsMaximized and its
//          region as bounding box and rectangle count, region=L,T,R,B
//          regionrects=N (region=none for the plain rectangle)
//   check box, radio button: checked; combo box: itemindex, text;
//   progress and track bar: position; notebook: page; list box: items
//   (their count), itemindex and font; directory list box: directory too
std::string DescribeState(const TControl& control);
// The tray icon's line: class, name, visible (shown, not hidden), intray
// (the machine's notification area has it), apphidden (the application
// sits in the tray), hint and icon (the source of the picture it shows).
std::string DescribeState(const TTrayIcon& tray);
// A menu item's line, as a person sees the menu open: class, name, caption
// (with its "&" marks), visible, enabled, checked, and its sub-items'
// captions in menu order, the checked ones again in checkeditems:
//   items=["Ember","Graphite"] checkeditems=["Graphite"]
std::string DescribeState(const TMenuItem& item);

// Writes the form as it looks now; false without a renderer or on a write error.
bool Screenshot(TForm& form, const std::string& hostPath);
// The form whose window in the session is `window`; nullptr for none.
TForm* FindFormByWindow(HWND window);
// Writes the form's whole window as the screen shows it (frame drawn active
// or inactive, nothing outside its region); false as Screenshot.
bool ScreenshotWindow(TForm& form, const std::string& hostPath, bool active);

}  // namespace ui::automation
