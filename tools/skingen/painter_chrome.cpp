// Window chrome and the shared icons.
#include <QLinearGradient>
#include <QPainterPath>

#include "tools/skingen/painter_parts.h"

namespace {

// Blends linearly per channel, alpha included: f = 0 gives a and f = 1 gives b. Keep f within that
// range, since the result must stay a valid colour.
QColor Mix(const QColor& a, const QColor& b, double f) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * f, a.greenF() + (b.greenF() - a.greenF()) * f,
                          a.blueF() + (b.blueF() - a.blueF()) * f,
                          a.alphaF() + (b.alphaF() - a.alphaF()) * f);
}

// The half-unit inset puts the middle of the 1-unit border inside r, so the image edge doesn't cut
// off half of it. The painter's pen and brush stay changed afterwards, so callers set their own
// before drawing on.
void FillRounded(QPainter& p, const QRectF& r, double radius, const QBrush& fill, const QColor& edge) {
  p.setPen(QPen(edge, 1));
  p.setBrush(fill);
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// The content panel as the background shows it; page panels repeat it.
void DrawContentPanel(QPainter& p, const Theme& t, const QRectF& r) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, Mix(t.panel, Qt::white, 0.03));
  g.setColorAt(1, t.panel);
  FillRounded(p, r, 12, g, t.panelEdge);
}

}  // namespace

// Page 8 shares the default with every number not listed, so an unknown page shows the voice icon
// instead of failing.
Icon PageIcon(int page) {
  switch (page) {
    case 1:
      return Icon::Equalizer;
    case 2:
      return Icon::Effect;
    case 3:
      return Icon::Mic;
    case 4:
      return Icon::Surround;
    case 5:
      return Icon::ThreeD;
    case 6:
      return Icon::Led;
    case 7:
      return Icon::Enc;
    default:
      return Icon::Voice;
  }
}

void DrawIcon(QPainter& p, Icon icon, const QRectF& b, const QColor& c) {
  p.save();
  p.translate(b.topLeft());
  p.scale(b.width() / 20.0, b.height() / 20.0);  // icons are drawn on a 20 × 20 grid
  QPen pen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case Icon::Equalizer: {
      const double knobs[] = {13, 6, 10, 4};
      for (int i = 0; i < 4; ++i) {
        const double x = 3 + i * 4.7;
        p.drawLine(QPointF(x, 2), QPointF(x, 18));
        p.setBrush(c);
        p.drawEllipse(QPointF(x, knobs[i]), 1.9, 1.9);
        p.setBrush(Qt::NoBrush);
      }
      break;
    }
    case Icon::Effect:
      p.drawRect(QRectF(3, 6, 14, 11));
      p.drawLine(QPointF(3, 6), QPointF(10, 2));
      p.drawLine(QPointF(17, 6), QPointF(10, 2));
      // Sweeps from 30 to 150 degrees, a shallow arch that bulges upwards.
      p.drawArc(QRectF(6, 9, 8, 8), 30 * 16, 120 * 16);
      break;
    case Icon::Mic:
      p.drawRoundedRect(QRectF(7, 1.5, 6, 10.5), 3, 3);
      p.drawArc(QRectF(4, 5, 12, 10), 180 * 16, 180 * 16);
      p.drawLine(QPointF(10, 15), QPointF(10, 18.5));
      p.drawLine(QPointF(6.5, 18.5), QPointF(13.5, 18.5));
      break;
    case Icon::Surround:
      p.drawEllipse(QPointF(10, 10), 8, 8);
      p.setBrush(c);
      p.drawEllipse(QPointF(10, 10), 2.5, 2.5);
      for (QPointF s :
           {QPointF(10, 2), QPointF(2, 10), QPointF(18, 10), QPointF(4.5, 15.5), QPointF(15.5, 15.5)}) {
        p.drawEllipse(s, 1.6, 1.6);
      }
      break;
    case Icon::ThreeD:
      p.drawPolygon(QPolygonF(
          {QPointF(10, 2), QPointF(17, 6), QPointF(17, 14), QPointF(10, 18), QPointF(3, 14), QPointF(3, 6)}));
      p.drawLine(QPointF(3, 6), QPointF(10, 10));
      p.drawLine(QPointF(17, 6), QPointF(10, 10));
      p.drawLine(QPointF(10, 10), QPointF(10, 18));
      break;
    case Icon::Led: {
      // These dots keep their own colours whatever c is, so a pressed or dimmed state shows in the
      // outline alone.
      const QColor dots[] = {QColor(0xff, 0x4d, 0x4d), QColor(0x4d, 0xe0, 0x6a), QColor(0x4d, 0x8d, 0xff)};
      p.drawEllipse(QPointF(10, 8), 6, 6);
      p.drawLine(QPointF(7.5, 15), QPointF(12.5, 15));
      p.drawLine(QPointF(8.5, 18), QPointF(11.5, 18));
      p.setPen(Qt::NoPen);
      for (int i = 0; i < 3; ++i) {
        p.setBrush(dots[i]);
        p.drawEllipse(QPointF(7 + i * 3, 8), 1.4, 1.4);
      }
      break;
    }
    case Icon::Enc:
      // The lambda is called on the spot to build the shield outline as a single closed path, so
      // that its joins are rounded.
      p.drawPath([] {
        QPainterPath path(QPointF(10, 1.5));
        path.lineTo(17, 4.5);
        path.cubicTo(QPointF(17, 12), QPointF(14, 16), QPointF(10, 18.5));
        path.cubicTo(QPointF(6, 16), QPointF(3, 12), QPointF(3, 4.5));
        path.closeSubpath();
        return path;
      }());
      p.drawLine(QPointF(6.5, 10), QPointF(8, 7.5));
      p.drawLine(QPointF(8, 7.5), QPointF(10, 12.5));
      p.drawLine(QPointF(10, 12.5), QPointF(12, 7.5));
      p.drawLine(QPointF(12, 7.5), QPointF(13.5, 10));
      break;
    case Icon::Voice:
      p.drawLine(QPointF(3, 17), QPointF(12, 8));
      p.drawLine(QPointF(13.5, 2), QPointF(13.5, 6));
      p.drawLine(QPointF(11.5, 4), QPointF(15.5, 4));
      p.drawLine(QPointF(17, 8), QPointF(17, 11));
      p.drawLine(QPointF(15.5, 9.5), QPointF(18.5, 9.5));
      break;
  }
  p.restore();
}

// Layers are painted from back to front and each relies on the one before: window gradient,
// sidebar, sidebar icon, title line and accent strip, content panel, separator. Moving the sidebar
// fill later would hide the icon and the separator.
void PaintBackground(QPainter& p, const Theme& t, const QRectF& r) {
  // The corners, which the window region cuts away, hold the form's own
  // black: the panel shows this picture transparent, keyed on its
  // bottom-left pixel, and a key the window itself uses would let the form
  // show through there.
  p.fillRect(r, Qt::black);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, t.windowTop);
  g.setColorAt(1, t.windowBottom);
  FillRounded(p, r, kWindowCornerRadius, g, Mix(t.windowTop, Qt::white, 0.12));
  // Sidebar below the title bar, inside the window outline.
  QPainterPath outline;
  // One unit smaller on each side, with the radius reduced to match, so the sidebar follows the
  // rounded bottom-left corner and leaves the window's border line visible.
  outline.addRoundedRect(r.adjusted(1, 1, -1, -1), kWindowCornerRadius - 1, kWindowCornerRadius - 1);
  p.save();
  p.setClipPath(outline);
  p.fillRect(QRectF(0, 52, 180, r.height() - 52), t.sidebar);
  p.restore();
  // The 3D page has no tab picture: its row shows a fixed icon for its label.
  DrawIcon(p, Icon::ThreeD, QRectF(24, 76 + 36 + 7, 18, 18), t.textDim);
  p.setPen(QPen(Mix(t.windowTop, Qt::white, 0.08), 1));
  // Centred at 51.5, a 1-unit line fills the row from 51 to 52 and ends where the sidebar and the
  // content panel begin.
  p.drawLine(QPointF(1, 51.5), QPointF(r.width() - 1, 51.5));
  QLinearGradient accent(QPointF(0, 0), QPointF(r.width(), 0));
  accent.setColorAt(0, t.accent);
  // The gradient spans the whole window width while the strip covers 60 percent of it, so this
  // middle stop at 400 falls inside the strip and does most of the fading.
  accent.setColorAt(0.5, QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 60));
  accent.setColorAt(1, QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 0));
  p.fillRect(QRectF(16, 50, r.width() * 0.6, 2), accent);
  // PaintPanel's numbers subtract this origin, 188 and 52, to turn window coordinates into panel
  // coordinates, so moving the panel means changing them as well.
  DrawContentPanel(p, t, QRectF(188, 52, 600, 440));
  // Separator above the device status in the sidebar.
  p.setPen(QPen(Mix(t.sidebar, Qt::white, 0.08), 1));
  p.drawLine(QPointF(16, 372.5), QPointF(164, 372.5));
}

// Pages 1, 2, 3 and 5 get extra guides or frames behind their controls; any other page number
// gives the plain panel.
void PaintPanel(QPainter& p, const Theme& t, const QRectF& r, int page) {
  // Repeats what the background shows under the panel, so it can cover it.
  p.fillRect(r, t.windowBottom);
  // The gradient begins 52 units above the panel because the panel sits that far down the window.
  // Panel row 0 thus gets the colour of window row 52, and no seam shows at the rounded corners.
  QLinearGradient g(QPointF(0, -52), QPointF(0, kBaseHeight - 52));
  g.setColorAt(0, t.windowTop);
  g.setColorAt(1, t.windowBottom);
  p.fillRect(r, g);
  DrawContentPanel(p, t, r);
  const QColor grid = Mix(t.panel, Qt::white, 0.06);
  p.setPen(QPen(grid, 1, Qt::DashLine));
  if (page == 1) {
    // Lines at +12, +6, 0, −6, −12 dB behind the equalizer bands (panel coordinates).
    for (int i = 0; i < 5; ++i) {
      // Gives 88.5 for the first line and 208.5 for the last, 30 units for each 6 dB, with 0 dB at
      // 148.5. The extra 0.5 centres the line on a row of units.
      const double y = 130 - 52 + 10 + i * 30 + 0.5;
      p.drawLine(QPointF(80, y), QPointF(r.width() - 40, y));
    }
  } else if (page == 5) {
    p.setPen(Qt::NoPen);
    p.setBrush(Mix(t.panel, Qt::white, 0.025));
    p.drawRoundedRect(QRectF(50, 44, 220, 226), 10, 10);
    p.drawRoundedRect(QRectF(350, 44, 220, 226), 10, 10);
  } else if (page == 3) {
    // Frame of the input level meter and its caption ticks.
    p.setPen(QPen(t.controlEdge, 1));
    p.setBrush(t.track);
    // The frame is 2 units larger than the meter area on every side: it starts at 410, 182, which
    // leaves 160 × 12 units from 412, 184.
    p.drawRoundedRect(QRectF(600 - 188 - 2, 236 - 52 - 2, 164, 16), 4, 4);
    p.setPen(QPen(t.textDim, 1));
    for (int i = 0; i <= 4; ++i) {
      // Five ticks 40 units apart mark the quarters of the 160-unit meter, from 412.5 to 572.5.
      const double x = 600 - 188 + i * 40 + 0.5;
      p.drawLine(QPointF(x, 200), QPointF(x, 204));
    }
  } else if (page == 2) {
    p.setPen(QPen(grid, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(211.5, 57.5, 373, 339), 10, 10);
  }
}

// Handles every button-like kind; e.down switches to the accent colours for the pressed or
// selected picture. Captions are not drawn here, except for the symbols and short words of the
// mode buttons.
void PaintButton(QPainter& p, const Theme& t, const Element& e, const QRectF& r) {
  const bool down = e.down;
  const QColor edge = down ? t.accent : t.controlEdge;
  switch (e.kind) {
    case Kind::Minimize:
    case Kind::Close: {
      // The normal picture has no fill, so the title bar shows through around the glyph; the
      // pressed one gets a key, red for Close.
      if (down)
        FillRounded(p, r, 6, e.kind == Kind::Close ? QColor(0xd9, 0x3b, 0x3b) : t.control, t.controlEdge);
      p.setPen(QPen(down ? Qt::white : t.textDim, 1.8, Qt::SolidLine, Qt::RoundCap));
      const QPointF c = r.center();
      if (e.kind == Kind::Minimize) {
        p.drawLine(c + QPointF(-6, 4), c + QPointF(6, 4));
      } else {
        p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        p.drawLine(c + QPointF(5, -5), c + QPointF(-5, 5));
      }
      return;
    }
    case Kind::LedButton: {
      FillRounded(p, r, 7, down ? t.accentDark : t.control, edge);
      DrawIcon(p, Icon::Led, QRectF(r.center().x() - 9, r.center().y() - 9, 18, 18),
               down ? Qt::white : t.textDim);
      return;
    }
    case Kind::Toggle: {
      // A rounded key with a status light at its left end.
      FillRounded(p, r, r.height() / 2, down ? t.accentDark : t.control, edge);
      p.setPen(Qt::NoPen);
      p.setBrush(down ? t.accent : t.track);
      p.drawEllipse(QPointF(14, r.center().y()), 4.5, 4.5);
      if (down) {
        // The halo is translucent and of the same colour as the light, so painting it afterwards
        // doesn't hide the light.
        p.setBrush(QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 70));
        p.drawEllipse(QPointF(14, r.center().y()), 8, 8);
      }
      return;
    }
    case Kind::MotionButton: {
      FillRounded(p, r, 8, down ? t.accentDark : t.control, edge);
      const QColor c = down ? Qt::white : t.text;
      p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      const QRectF g(9, 7, 18, 18);
      // Variants 0 and 1 are the rotations, clockwise and counter-clockwise; 2 is enlarge and any
      // higher number is narrow.
      if (e.variant < 2) {
        // A circular arrow; counter-clockwise is its mirror image.
        p.save();
        // Maps x to 36 - x, a mirror about the arc's centre at 18, so the tip at 16.5 lands on
        // 19.5. One set of coordinates serves both directions.
        if (e.variant == 1) {
          p.translate(2 * g.center().x(), 0);
          p.scale(-1, 1);
        }
        // Leaves a gap of 80 degrees at the upper right; the arc starts at 100 degrees, just left
        // of the top, which is where the arrow tip is placed.
        p.drawArc(g, 100 * 16, 280 * 16);
        const QPointF tip(16.5, 7);
        p.drawLine(tip, tip + QPointF(-4, -3.5));
        p.drawLine(tip, tip + QPointF(-4, 3.5));
        p.restore();
      } else {
        // Arrows apart (enlarge) or together (narrow).
        const bool out = e.variant == 2;
        for (double dir : {-1.0, 1.0}) {
          const QPointF a(18 + dir * 2, 16), b(18 + dir * 9, 16);
          p.drawLine(a, b);
          const QPointF tip = out ? b : a;
          // The sign sets which side of the tip the barbs lie on. For the right arrow, enlarge has
          // its tip at 27 and narrow at 20, and both put the barbs at 23.5, so they point outwards
          // and inwards.
          const double s = (out ? 1 : -1) * dir;
          p.drawLine(tip, tip + QPointF(-3.5 * s, -3.5));
          p.drawLine(tip, tip + QPointF(-3.5 * s, 3.5));
        }
      }
      return;
    }
    case Kind::Mode: {
      FillRounded(p, r, 8, down ? t.accentDark : t.control, t.controlEdge);
      // α or β with one of three linkage symbols: independent, linked, inverse.
      const bool beta = e.variant >= 10;
      // The variant packs two values: tens for the letter, units for the linkage. For example, 12
      // is β with linkage 2, inverse. The units digit must be 0 to 2, because it also indexes the
      // words below.
      const int mode = e.variant % 10;
      p.setPen(t.text);
      p.setFont(ArtFont(15, true));
      p.drawText(QRectF(8, 0, 24, r.height()), Qt::AlignCenter,
                 beta ? QString(QChar(0x03B2)) : QString(QChar(0x03B1)));
      p.setPen(QPen(t.accent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      const double y = r.center().y();
      const double x0 = 44;
      // y grows downwards, so up uses s = -1: the head is at y - 7 with its barbs at y - 3.5.
      auto arrow = [&](double x, bool up) {
        const double s = up ? -1 : 1;
        p.drawLine(QPointF(x, y - 7 * s), QPointF(x, y + 7 * s));
        p.drawLine(QPointF(x, y + 7 * s), QPointF(x - 3.5, y + 3.5 * s));
        p.drawLine(QPointF(x, y + 7 * s), QPointF(x + 3.5, y + 3.5 * s));
      };
      arrow(x0, true);
      // The second arrow points down for the inverse linkage alone; independent and linked differ
      // by the crossbar drawn next.
      arrow(x0 + 16, mode != 2);
      if (mode == 1) p.drawLine(QPointF(x0, y), QPointF(x0 + 16, y));
      p.setPen(t.textDim);
      p.setFont(ArtFont(11));
      const char* words[] = {"L | R", "L = R", "L = -R"};
      // The text area runs from 72 to 6 units before the right edge.
      p.drawText(QRectF(x0 + 28, 0, r.width() - x0 - 34, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                 words[mode]);
      return;
    }
    default: {
      // Plain, preset, menu and effect buttons: the caption is a label on top.
      const double radius = e.kind == Kind::EffectButton ? 10 : 8;
      if (down) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, t.accent);
        g.setColorAt(1, t.accentDark);
        FillRounded(p, r, radius, g, t.accent);
      } else {
        // A menu button at rest takes the sidebar's colour, so that just its edge sets it apart
        // there.
        FillRounded(p, r, radius, e.kind == Kind::MenuButton ? t.sidebar : t.control, t.controlEdge);
      }
      // A chevron near the right edge marks effect buttons at rest; the selected picture goes
      // without it.
      if (e.kind == Kind::EffectButton && !down) {
        p.setPen(QPen(t.textDim, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.width() - 16, r.center().y() - 4), QPointF(r.width() - 12, r.center().y()));
        p.drawLine(QPointF(r.width() - 12, r.center().y()), QPointF(r.width() - 16, r.center().y() + 4));
      }
      return;
    }
  }
}

// A badge ignores e.down and returns early. A tab that isn't selected gets its icon and nothing
// else, so the sidebar behind it stays visible.
void PaintTab(QPainter& p, const Theme& t, const Element& e, const QRectF& r) {
  if (e.kind == Kind::PageBadge) {
    FillRounded(p, r, 7, t.accentDark, t.accent);
    DrawIcon(p, PageIcon(e.variant), r.adjusted(5, 5, -5, -5), Qt::white);
    return;
  }
  if (e.down) {
    QLinearGradient g(r.topLeft(), r.topRight());
    // Both stops are translucent, from alpha 90 down to 20, so the highlight tints the sidebar and
    // fades towards the right.
    g.setColorAt(0, QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 90));
    g.setColorAt(1, QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 20));
    FillRounded(p, r, 8, g, QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 120));
    p.setPen(Qt::NoPen);
    p.setBrush(t.accent);
    p.drawRoundedRect(QRectF(0, 6, 3, r.height() - 12), 1.5, 1.5);
  }
  // Comes after the highlight so that the icon lies on top of it, at the same place in both
  // states.
  DrawIcon(p, PageIcon(e.variant), QRectF(12, r.center().y() - 9, 18, 18), e.down ? t.accent : t.textDim);
}
