#include "ui/qt/window_frame.h"

#include <QFont>
#include <QLinearGradient>

namespace ui::qt {
namespace {

// Windows' classic system colours.
const QColor kButtonFace(212, 208, 200);
const QColor kButtonHighlight(255, 255, 255);
const QColor kButtonShadow(128, 128, 128);
const QColor kDarkShadow(64, 64, 64);

QColor CaptionEndColor(bool active) { return active ? QColor(166, 202, 240) : QColor(192, 192, 192); }

// A raised edge: light on the top and left, dark on the right and bottom.
void RaisedEdge(QPainter& painter, const QRect& r) {
  painter.setPen(kButtonHighlight);
  painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
  painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
  painter.setPen(kDarkShadow);
  painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
  painter.setPen(kButtonShadow);
  painter.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
  painter.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
}

void CloseBox(QPainter& painter, const QRect& box) {
  painter.fillRect(box, kButtonFace);
  RaisedEdge(painter, box);
  const QRect cross = box.adjusted(4, 3, -5, -4);
  painter.setPen(QPen(Qt::black, 1.6));
  painter.drawLine(cross.topLeft(), cross.bottomRight());
  painter.drawLine(cross.bottomLeft(), cross.topRight());
}

}  // namespace

QColor CaptionColor(bool active) { return active ? QColor(10, 36, 106) : QColor(128, 128, 128); }

void PaintWindowFrame(QPainter& painter, const QRect& window, TForm::TFrameSize frame, TFormBorderStyle style,
                      const QString& title, const QIcon& icon, bool active) {
  if (frame.border == 0 && frame.caption == 0) return;
  painter.save();
  painter.fillRect(window, kButtonFace);
  RaisedEdge(painter, window);
  // The caption bar, with the line below it in the face colour.
  const QRect caption(window.left() + frame.border, window.top() + frame.border,
                      window.width() - 2 * frame.border, frame.caption - 1);
  QLinearGradient shade(caption.topLeft(), caption.topRight());
  shade.setColorAt(0, CaptionColor(active));
  shade.setColorAt(1, CaptionEndColor(active));
  painter.fillRect(caption, shade);

  const int boxHeight = caption.height() - 4;
  const QRect close(caption.right() - 1 - boxHeight - 2, caption.top() + 2, boxHeight + 2, boxHeight);
  CloseBox(painter, close);

  int textLeft = caption.left() + 3;
  // Dialog frames and tool windows show no icon.
  const bool small = style == TFormBorderStyle::bsToolWindow || style == TFormBorderStyle::bsSizeToolWin;
  if (!icon.isNull() && style != TFormBorderStyle::bsDialog && !small) {
    const int side = caption.height() - 2;
    icon.paint(&painter, QRect(textLeft - 1, caption.top() + 1, side, side));
    textLeft += side + 2;
  }
  QFont font = painter.font();
  font.setPixelSize(small ? 10 : 11);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(active ? Qt::white : kButtonFace);
  const QRect text(textLeft, caption.top(), close.left() - 2 - textLeft, caption.height());
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   painter.fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
  painter.restore();
}

}  // namespace ui::qt
