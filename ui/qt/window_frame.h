// The frame Windows draws around a captioned window (the classic look):
// raised border, caption bar with icon, title and close box, in the active
// or inactive colours. On a real display the window manager draws its own;
// this one is for pictures of the whole screen.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QString>

#include "ui/forms.h"

namespace ui::qt {

// The caption bar's colour at its left end (it shades to a lighter one).
QColor CaptionColor(bool active);

// Paints the frame of a window of `frame` sizes into `window` (the window
// rectangle, frame included); the client area inside is left alone.
void PaintWindowFrame(QPainter& painter, const QRect& window, TForm::TFrameSize frame, TFormBorderStyle style,
                      const QString& title, const QIcon& icon, bool active);

}  // namespace ui::qt
