// Sliders, scales, meters, indicators and the LED page controls.
#include <QLinearGradient>

#include "tools/skingen/painter_parts.h"

namespace {

// Half the width as the radius gives the upright bar fully round ends: a 6-pixel track gets radius
// 3. The half-pixel inset puts the one-pixel outline on pixel centres, so it stays crisp and
// inside `r`.
void DrawTrack(QPainter& p, const Theme& t, const QRectF& r) {
  p.setPen(QPen(t.controlEdge, 1));
  p.setBrush(t.track);
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), r.width() / 2, r.width() / 2);
}

// `down` changes only the outline colour; the shading and the accent grip line stay the same in
// both states.
void DrawKnob(QPainter& p, const Theme& t, const QRectF& r, bool down) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, QColor(0xf4, 0xf6, 0xf8));
  g.setColorAt(1, QColor(0xb8, 0xc0, 0xca));
  p.setPen(QPen(down ? t.accent : QColor(0x20, 0x24, 0x2a), 1));
  p.setBrush(g);
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  p.setPen(QPen(t.accent, 2, Qt::SolidLine, Qt::RoundCap));
  // The grip line runs along the longer side, 8 pixels short of the ends of a wide knob and 6
  // short of a tall one. A square knob takes the upright line.
  if (r.width() > r.height()) {
    p.drawLine(QPointF(r.left() + 8, r.center().y()), QPointF(r.right() - 8, r.center().y()));
  } else {
    p.drawLine(QPointF(r.center().x(), r.top() + 6), QPointF(r.center().x(), r.bottom() - 6));
  }
}

// Tick marks for a vertical slider whose knob centre runs over [top, bottom].
void DrawTicks(QPainter& p, const Theme& t, const QRectF& r, const QStringList& labels, double top,
               double bottom) {
  p.setFont(ArtFont(10));
  const int n = static_cast<int>(labels.size());
  for (int i = 0; i < n; ++i) {
    // Spreads the labels evenly with the first on `top` and the last on `bottom`: five labels over
    // 10 to 130 land on 10, 40, 70, 100 and 130. Dividing by n - 1 means a list needs at least two
    // labels.
    const double y = top + (bottom - top) * i / (n - 1);
    p.setPen(QPen(t.textDim, 1));
    p.drawLine(QPointF(r.right() - 6, y + 0.5), QPointF(r.right() - 1, y + 0.5));
    p.setPen(t.textDim);
    // The text box is 14 pixels high and centred on its tick, and ends 2 pixels before the tick
    // starts. An empty label leaves just the tick.
    p.drawText(QRectF(0, y - 7, r.width() - 8, 14), Qt::AlignRight | Qt::AlignVCenter, labels[i]);
  }
}

}  // namespace

// Picks the drawing by `e.kind`, then by `e.variant` or `e.down` where a kind has several looks; a
// kind without a case here draws nothing. Many coordinates are plain numbers counted from 0,0, so
// `r` must start at the origin and be at base scale.
void PaintControl(QPainter& p, const Theme& t, const Element& e, const QRectF& r) {
  switch (e.kind) {
    case Kind::Track:
      if (e.variant == 0) {
        // The 10-pixel margins at both ends match the travel used for Kind::Scale: in a
        // 140-pixel-high element the track runs from 10 to 130, level with the first and last
        // tick.
        DrawTrack(p, t, QRectF(r.center().x() - 3, 10, 6, r.height() - 20));
      } else {
        // A lit track; the unlit part above the knob covers its top.
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, t.accent);
        g.setColorAt(1, t.accentDark);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(r.center().x() - 3, 10, 6, r.height() - 20), 3, 3);
      }
      return;
    case Kind::TrackFill:
      // The unlit part from the top of the track down to the knob; the panel
      // cuts it at the knob, so it ends square.
      p.setPen(Qt::NoPen);
      p.setBrush(t.track);
      p.drawRoundedRect(QRectF(r.center().x() - 3, 10, 6, r.height() - 10), 3, 3);
      // The rounded rectangle above reaches the bottom edge of the element, so its lower corners
      // are round too. Filling the last 8 pixels over them makes that end square.
      p.fillRect(QRectF(r.center().x() - 3, r.height() - 8, 6, 8), t.track);
      return;
    case Kind::Knob:
      DrawKnob(p, t, r, false);
      return;
    case Kind::Scale: {
      // These ends must agree with the 10-pixel margins of the tracks, or the ticks no longer line
      // up with the knob.
      const double top = 10, bottom = 130;  // knob centre at either end of the travel
      switch (e.variant) {
        case 1:
          DrawTicks(p, t, r, {"+12", "+6", "0", "-6", "-12"}, top, bottom);
          return;
        case 2:
        case 3: {
          // Five empty labels still give five ticks, so variants 2 and 3 share an unnumbered scale
          // and differ only in the Greek letter, alpha or beta, in the bottom 20 pixels.
          DrawTicks(p, t, r, {"", "", "", "", ""}, top, bottom);
          p.setPen(t.text);
          p.setFont(ArtFont(13, true));
          p.drawText(QRectF(0, r.height() - 20, r.width(), 20), Qt::AlignCenter,
                     QString(QChar(e.variant == 2 ? 0x03B1 : 0x03B2)));
          return;
        }
        case 4:
          DrawTicks(p, t, r, {"100", "75", "50", "25", "0"}, top, bottom);
          return;
        default: {
          // The ENC bar: a track 20 pixels from its right edge, the scale on its left.
          DrawTicks(p, t, QRectF(0, 0, r.width() - 34, r.height()), {"30", "20", "10", "0"}, top, bottom);
          DrawTrack(p, t, QRectF(r.width() - 23, 10, 6, r.height() - 20));
          return;
        }
      }
    }
    case Kind::Line:
      p.fillRect(r, QColor(t.controlEdge.red(), t.controlEdge.green(), t.controlEdge.blue(), 160));
      return;
    case Kind::Pill:
      p.setPen(QPen(t.controlEdge, 1));
      p.setBrush(t.control);
      p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2, r.height() / 2);
      return;
    case Kind::ValueBox:
      p.setPen(QPen(t.accent, 1.2));
      p.setBrush(t.track);
      // The inset is half the 1.2-pixel pen, which keeps the whole outline inside the element.
      p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), 6, 6);
      return;
    case Kind::LevelFill: {
      QLinearGradient g(r.topLeft(), r.topRight());
      g.setColorAt(0, QColor(0x3c, 0xd0, 0x6e));
      g.setColorAt(0.7, QColor(0xf0, 0xc8, 0x3a));
      g.setColorAt(1, QColor(0xe8, 0x4a, 0x3a));
      p.setPen(Qt::NoPen);
      p.setBrush(g);
      p.drawRoundedRect(r, 3, 3);
      return;
    }
    case Kind::Radio:
      p.setPen(QPen(e.down ? t.accent : t.controlEdge, 1.6));
      p.setBrush(t.track);
      p.drawEllipse(r.adjusted(1, 1, -1, -1));
      if (e.down) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.accent);
        // This overload takes radii, not a size, so the dot is a little under half as wide as the
        // element: 21 pixels across gives a radius of 5.
        p.drawEllipse(r.center(), r.width() / 4.2, r.height() / 4.2);
      }
      return;
    case Kind::SpeedTrack: {
      QLinearGradient g(r.topLeft(), r.topRight());
      // Variant 1 is a rainbow, variant 0 goes from dark to bright red, and other values run from
      // red through yellow and green to blue.
      if (e.variant == 1) {
        const QColor rainbow[] = {Qt::red,  QColor(255, 160, 0), Qt::yellow, Qt::green, Qt::cyan,
                                  Qt::blue, QColor(200, 0, 255)};
        // Seven colours have six gaps, so dividing by 6 puts the last one exactly at 1. Both
        // numbers must follow the length of the array.
        for (int i = 0; i < 7; ++i) g.setColorAt(i / 6.0, rainbow[i]);
      } else if (e.variant == 0) {
        g.setColorAt(0, QColor(0x3a, 0x10, 0x10));
        g.setColorAt(1, QColor(0xff, 0x40, 0x40));
      } else {
        g.setColorAt(0, QColor(0xff, 0x40, 0x40));
        g.setColorAt(0.33, QColor(0xff, 0xe0, 0x40));
        g.setColorAt(0.66, QColor(0x40, 0xc0, 0x60));
        g.setColorAt(1, QColor(0x40, 0x70, 0xff));
      }
      p.setPen(QPen(t.controlEdge, 1));
      p.setBrush(g);
      p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2, r.height() / 2);
      return;
    }
    case Kind::SpeedKnob:
      DrawKnob(p, t, r, e.down);
      return;
    case Kind::StatusDot: {
      const QColor on = e.variant == 1 ? QColor(0x3c, 0xd0, 0x6e) : QColor(0xe8, 0x4a, 0x3a);
      // An unlit dot keeps its hue at a third of the brightness: the green 60, 208, 110 becomes
      // 20, 69, 36.
      const QColor c = e.down ? on : QColor(on.red() / 3, on.green() / 3, on.blue() / 3);
      p.setPen(QPen(e.down ? on.lighter(130) : t.controlEdge, 1));
      p.setBrush(c);
      p.drawEllipse(r.adjusted(1, 1, -1, -1));
      return;
    }
    case Kind::Channel: {
      p.setPen(QPen(t.controlEdge, 1));
      p.setBrush(t.control);
      p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2, r.height() / 2);
      p.setPen(Qt::NoPen);
      p.setBrush(t.accent);
      // The badge is a circle as wide as the pill is high less 3 pixels on each side, so a
      // 28-pixel pill gets a 22-pixel circle. The letter below uses the same rectangle to sit in
      // its middle.
      p.drawEllipse(QRectF(3, 3, r.height() - 6, r.height() - 6));
      p.setPen(QColor(0x10, 0x12, 0x16));
      p.setFont(ArtFont(12, true));
      p.drawText(QRectF(3, 3, r.height() - 6, r.height() - 6), Qt::AlignCenter, e.variant == 0 ? "L" : "R");
      return;
    }
    case Kind::Link: {
      p.setPen(QPen(t.accent, 2.4, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      // The two ovals span 5 to 23 and 17 to 35 and overlap by 6 pixels like chain links. The
      // places are fixed and centred on 20,20, so they suit a 40 by 40 element and do not follow
      // `r`.
      p.drawRoundedRect(QRectF(5, 14, 18, 12), 6, 6);
      p.drawRoundedRect(QRectF(17, 14, 18, 12), 6, 6);
      return;
    }
    default:
      return;
  }
}
