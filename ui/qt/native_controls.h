// The native Qt widgets of the windowed controls, made from and kept in
// step with the model. Containers (group boxes, notebook pages) paint their
// graphic children themselves.
#pragma once

#include <QWidget>

#include "ui/controls.h"
#include "ui/qt/control_painter.h"

namespace ui::qt {

// A new widget for `control` under `parent`; nullptr for a control class
// with no native form. `cache` must outlive the widget.
QWidget* CreateNativeWidget(TControl& control, QWidget* parent, PictureCache& cache);
// Copies the model's state (text, checks, ranges, items, font, enabled) to the widget.
void SyncNativeWidget(TControl& control, QWidget& widget);
// Whether the model, not Qt, acts on mouse input of this widget (buttons,
// check and radio boxes, track bars): Qt's own reaction is suppressed then.
bool ModelHandlesInput(const TControl& control);

}  // namespace ui::qt
