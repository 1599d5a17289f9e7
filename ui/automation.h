// Automation of the application's own windows, for tests in the process
// and, through AutomationServer, for kvmachine: find a form and a control,
// send mouse input as a user would, read a control's state, and render a
// form to PNG. Every function runs on the GUI thread.
#pragma once

#include <optional>
#include <string>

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
// one first); nullptr when none matches.
TControl* FindAnyControl(const std::wstring& path);

// A menu item of any form by name, or by caption with the accelerators
// dropped; nullptr for none.
TMenuItem* FindMenuItem(const std::wstring& item);
// The first tray icon of the application's forms.
TTrayIcon* FindTrayIcon();

// Mouse input at control-relative coordinates (the centre when omitted),
// delivered through the form exactly as native input is.
void Press(TControl& control, std::optional<TPoint> at = std::nullopt,
           TMouseButton button = TMouseButton::mbLeft);
void Move(TControl& control, TPoint at, TShiftState shift = ssLeft);
void Release(TControl& control, std::optional<TPoint> at = std::nullopt,
             TMouseButton button = TMouseButton::mbLeft);
void Click(TControl& control, std::optional<TPoint> at = std::nullopt);
void DoubleClick(TControl& control, std::optional<TPoint> at = std::nullopt);
// Press at the centre, move in `steps` steps by (dx, dy), release there.
void Drag(TControl& control, int dx, int dy, int steps = 8);

// One line of "key=value" pairs: class, name, tag, bounds, visibility and
// the control's own state (caption, checked, position, item, picture size).
std::string DescribeState(const TControl& control);

// Writes the form as it looks now; false without a renderer or on a write error.
bool Screenshot(TForm& form, const std::string& hostPath);
// The form whose window in the session is `window`; nullptr for none.
TForm* FindFormByWindow(HWND window);
// Writes the form's whole window as the screen shows it (frame drawn active
// or inactive, nothing outside its region); false as Screenshot.
bool ScreenshotWindow(TForm& form, const std::string& hostPath, bool active);

}  // namespace ui::automation
