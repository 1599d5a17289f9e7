// Illustrations: brand marks, the headset, the microphone, the listener and
// speakers of the surround page, the sound-field scenes and the voice cards.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "tools/skingen/painter_parts.h"

namespace {

// Sizes mix fractions of r (centre and band radius) with fixed units (cups, strips, microphone),
// so a larger rectangle widens the band but not the cups.
void DrawHeadset(QPainter& p, const Theme& t, const QRectF& r) {
  const QPointF c(r.center().x(), r.top() + r.height() * 0.55);
  const double rad = r.width() * 0.32;
  p.setPen(QPen(t.text, 5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // QPainter arcs count in sixteenths of a degree, counter-clockwise from three o'clock, so 0 to
  // 180 * 16 is the upper half of the circle.
  p.drawArc(QRectF(c.x() - rad, c.y() - rad, rad * 2, rad * 2), 0, 180 * 16);
  p.setPen(QPen(t.controlEdge, 1));
  for (double dir : {-1.0, 1.0}) {
    QLinearGradient g(QPointF(0, c.y() - 14), QPointF(0, c.y() + 20));
    g.setColorAt(0, t.control.lighter(140));
    g.setColorAt(1, t.control);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(c.x() + dir * rad - 10, c.y() - 10, 20, 30), 7, 7);
    p.setBrush(t.accent);
    // The offsets mirror each other around the cup centre: -13 to -9 on the left and 9 to 13 on
    // the right. Each strip therefore overlaps its 20-unit cup by 1 and stands out by 3.
    p.drawRoundedRect(QRectF(c.x() + dir * rad - (dir < 0 ? 13 : -9), c.y() - 2, 4, 14), 2, 2);
  }
  // Boom microphone on the left cup.
  p.setPen(QPen(t.textDim, 2.5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath boom(QPointF(c.x() - rad, c.y() + 18));
  boom.quadTo(QPointF(c.x() - rad + 4, c.y() + 30), QPointF(c.x() - 8, c.y() + 28));
  p.drawPath(boom);
  p.setPen(Qt::NoPen);
  p.setBrush(t.accent);
  p.drawEllipse(QPointF(c.x() - 8, c.y() + 28), 3.5, 3.5);
}

// Shapes are given on a 32 × 32 grid and the painter is scaled to the box, so the pen scales too:
// in the scene's 96-unit box the 2.2 line becomes 6.6 units wide. The save and restore keep that
// transform from the caller.
void DrawEffectGlyph(QPainter& p, int effect, const QRectF& b, const QColor& c) {
  p.save();
  p.translate(b.topLeft());
  p.scale(b.width() / 32.0, b.height() / 32.0);
  p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (effect) {
    case 0:  // nothing: a plain line
      p.drawEllipse(QPointF(16, 16), 11, 11);
      p.drawLine(QPointF(8.5, 23.5), QPointF(23.5, 8.5));
      break;
    case 1:  // theater: screen and seats
      p.drawRoundedRect(QRectF(5, 6, 22, 12), 2, 2);
      for (int i = 0; i < 3; ++i) p.drawArc(QRectF(5 + i * 8, 21, 6, 7), 0, 180 * 16);
      break;
    case 2:  // bathroom: tub and drops
      p.drawLine(QPointF(4, 16), QPointF(28, 16));
      // Starting at 180 degrees and sweeping another 180 gives the lower half of the ellipse, the
      // bowl of the tub.
      p.drawArc(QRectF(6, 10, 20, 14), 180 * 16, 180 * 16);
      p.drawLine(QPointF(10, 16), QPointF(10, 6));
      p.drawLine(QPointF(10, 6), QPointF(15, 6));
      p.drawEllipse(QPointF(19, 9), 1.3, 1.3);
      break;
    case 3:  // living room: sofa
      p.drawRoundedRect(QRectF(6, 12, 20, 9), 2, 2);
      p.drawRoundedRect(QRectF(3, 15, 5, 9), 2, 2);
      p.drawRoundedRect(QRectF(24, 15, 5, 9), 2, 2);
      p.drawLine(QPointF(8, 24), QPointF(24, 24));
      break;
    default:  // stone gallery: arches
      p.drawLine(QPointF(3, 27), QPointF(29, 27));
      for (int i = 0; i < 3; ++i) {
        p.drawLine(QPointF(5 + i * 8, 27), QPointF(5 + i * 8, 14));
        p.drawArc(QRectF(5 + i * 8, 9, 8, 10), 0, 180 * 16);
      }
      p.drawLine(QPointF(29, 27), QPointF(29, 14));
      break;
  }
  p.restore();
}

// Draws from back to front: card, rings, then the glyph on top. The effect indexes the tables
// below directly, so it must be 0 to 4, although DrawEffectGlyph itself accepts other numbers.
void DrawEffectScene(QPainter& p, const Theme& t, int effect, const QRectF& r) {
  QLinearGradient g(r.topLeft(), r.bottomRight());
  g.setColorAt(0, t.panel.lighter(125));
  g.setColorAt(1, t.track);
  p.setPen(QPen(t.panelEdge, 1));
  p.setBrush(g);
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  // Reflections: rings that grow with the room's size and hardness.
  const double reach[] = {0, 0.5, 0.3, 0.42, 0.62};
  // Effect 0 has no rings, so the loop body, which divides by this count, doesn't run for it.
  const int rings[] = {0, 5, 7, 4, 9};
  const QPointF c(r.center().x(), r.top() + r.height() * 0.44);
  for (int i = rings[effect]; i > 0; --i) {
    const double rad = r.width() * reach[effect] * i / rings[effect];
    QColor ring = t.accent;
    // The outermost ring is faintest. With 7 rings, i = 7 gives alpha 30 and i = 1 gives 30 + 720
    // / 7 = 132 in integer arithmetic.
    ring.setAlpha(30 + 120 * (rings[effect] - i) / rings[effect]);
    p.setPen(QPen(ring, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, rad, rad * 0.55);
  }
  DrawEffectGlyph(p, effect, QRectF(c.x() - 48, c.y() - 48, 96, 96), effect == 0 ? t.textDim : t.text);
}

// Only the horizontal centre comes from r; heights are fixed units from the top, down to the base
// line at 180, so the element has to be a little taller than that.
void DrawMicrophone(QPainter& p, const Theme& t, const QRectF& r) {
  const double cx = r.center().x();
  QLinearGradient body(QPointF(cx - 30, 0), QPointF(cx + 30, 0));
  body.setColorAt(0, t.control.lighter(160));
  body.setColorAt(0.5, t.control.lighter(110));
  body.setColorAt(1, t.control);
  p.setPen(QPen(t.controlEdge, 1.5));
  p.setBrush(body);
  // The corner radius is half the 56-unit width, which makes both ends of the body half circles.
  p.drawRoundedRect(QRectF(cx - 28, 10, 56, 100), 28, 28);
  p.setPen(QPen(t.track, 1.2));
  for (int i = 0; i < 6; ++i) p.drawLine(QPointF(cx - 22, 30 + i * 10.5), QPointF(cx + 22, 30 + i * 10.5));
  p.setPen(QPen(t.text, 4, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // The cradle's box ends at 50 + 88 = 138, exactly where the stem below begins.
  p.drawArc(QRectF(cx - 44, 50, 88, 88), 180 * 16, 180 * 16);
  p.drawLine(QPointF(cx, 138), QPointF(cx, 172));
  p.drawLine(QPointF(cx - 30, 180), QPointF(cx + 30, 180));
  p.setPen(Qt::NoPen);
  p.setBrush(t.accent);
  p.drawEllipse(QPointF(cx, 122), 4, 4);
}

void DrawListener(QPainter& p, const Theme& t, const QRectF& r) {
  const QPointF c = r.center();
  const double rad = 130;  // the speakers' circle, as SkinSetting.ini's VirtualCenter radius
  // The glow reaches 20 units past the circle and fades to alpha 0 there, so it has no visible
  // rim.
  QRadialGradient glow(c, rad + 20);
  glow.setColorAt(0, QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 50));
  glow.setColorAt(1, QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(c, rad + 20, rad + 20);
  p.setBrush(Qt::NoBrush);
  for (int i = 1; i <= 3; ++i) {
    // The third ring lies at the full radius of 130 and is solid and stronger; the inner two, at
    // about 43 and 87, are dashed guides.
    p.setPen(QPen(QColor(t.accent.red(), t.accent.green(), t.accent.blue(), i == 3 ? 150 : 55),
                  i == 3 ? 1.5 : 1, i == 3 ? Qt::SolidLine : Qt::DashLine));
    p.drawEllipse(c, rad * i / 3, rad * i / 3);
  }
  // The listener from above: shoulders, head, nose pointing forward (up).
  p.setPen(QPen(t.controlEdge, 1.2));
  p.setBrush(t.control);
  // Shoulders go first because the head must cover their middle.
  p.drawEllipse(QRectF(c.x() - 38, c.y() - 4, 76, 26));
  QRadialGradient head(c + QPointF(-6, -10), 30);
  head.setColorAt(0, t.text);
  head.setColorAt(1, t.textDim);
  p.setBrush(head);
  p.drawEllipse(c, 20, 22);
  p.setBrush(t.textDim);
  p.drawPolygon(QPolygonF({c + QPointF(-5, -20), c + QPointF(5, -20), c + QPointF(0, -28)}));
}

// The channel indexes the names directly and must be 0 to 7; a new channel needs its entry here in
// the same position.
void DrawSpeaker(QPainter& p, const Theme& t, int channel, const QRectF& r) {
  const char* names[] = {"C", "L", "LS", "LB", "RB", "RS", "R", "SUB"};
  QRadialGradient g(r.center() - QPointF(5, 5), r.width() * 0.7);
  g.setColorAt(0, t.control.lighter(170));
  g.setColorAt(1, t.control);
  p.setPen(QPen(t.accent, 2));
  p.setBrush(g);
  p.drawEllipse(r.adjusted(2, 2, -2, -2));
  p.setPen(t.text);
  // The three letters of SUB get a smaller font so that they fit the same round icon.
  p.setFont(ArtFont(channel == 7 ? 10 : 13, true));
  p.drawText(r, Qt::AlignCenter, names[channel]);
}

// The wave keeps a margin of 14 units at each side, so the card must be wider than 28 units for
// the division that gives u.
void DrawVoiceCard(QPainter& p, const Theme& t, int voice, bool down, const QRectF& r) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, down ? t.accent : t.control.lighter(115));
  g.setColorAt(1, down ? t.accentDark : t.control);
  p.setPen(QPen(down ? t.accent : t.controlEdge, 1.2));
  p.setBrush(g);
  p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), 12, 12);
  // A voice wave shaped for each voice: flat, high, low, robotic, echoing.
  const QColor c = down ? Qt::white : t.text;
  p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const double mid = r.height() * 0.45;
  QPainterPath wave(QPointF(14, mid));
  for (int x = 14; x <= r.width() - 14; ++x) {
    // Runs from 0 at the left margin to 1 at the right, so each wave below is written
    // independently of the card's width.
    const double u = (x - 14) / (r.width() - 28);
    double y = mid;
    switch (voice) {
      case 1:
        // The second sine is an envelope that is 0 at both ends, so the 4.5 fast cycles swell from
        // the middle line and return to it.
        y = mid - 16 * std::sin(u * 6.2831853 * 4.5) * std::sin(u * 3.14159265);
        break;
      case 2:
        y = mid - 22 * std::sin(u * 6.2831853 * 1.5) * std::sin(u * 3.14159265);
        break;
      case 3:
        // Splits the width into eight steps of alternating sign. At u = 0.3 the step is 2, which
        // is even, so the factor is -1 and y lies about 13 units below the middle line.
        y = mid - 16 * ((static_cast<int>(u * 8) % 2) ? 1 : -1) * std::sin(u * 3.14159265);
        break;
      case 4:
        // The exponential decay leaves about 5 percent of the height at the right end, so the wave
        // dies away instead of swelling in the middle.
        y = mid - 20 * std::sin(u * 6.2831853 * 3) * std::exp(-3 * u);
        break;
      default:
        break;
    }
    wave.lineTo(x, y);
  }
  p.drawPath(wave);
}

}  // namespace

void DrawBrandMark(QPainter& p, const QRectF& box, const QColor& from, const QColor& to) {
  QLinearGradient g(box.topLeft(), box.bottomRight());
  g.setColorAt(0, from);
  g.setColorAt(1, to);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(box, box.width() * 0.22, box.width() * 0.22);
  p.setBrush(Qt::white);
  const double w = box.width() / 7;
  const double heights[] = {0.35, 0.6, 0.45};
  for (int i = 0; i < 3; ++i) {
    const double h = box.height() * heights[i];
    // The bars share a baseline 18 percent above the bottom and are centred: in a 49-unit box they
    // are 7 wide and start at 8.4, 21 and 33.6, leaving 8.4 free at each side.
    p.drawRoundedRect(QRectF(box.left() + w * (1.2 + i * 1.8), box.bottom() - box.height() * 0.18 - h, w, h),
                      w / 2, w / 2);
  }
}

// r starts at the origin in base-scale units, which is why the logo cases can use fixed positions.
void PaintArt(QPainter& p, const Theme& t, const Element& e, const QRectF& r) {
  switch (e.kind) {
    case Kind::Logo: {
      DrawBrandMark(p, QRectF(0, 1, 26, 26), t.accent, t.accentDark);
      p.setPen(t.text);
      p.setFont(ArtFont(15, true));
      // The second word starts at a fixed 76, so this one has 42 units; changing its text or font
      // size means moving the other.
      p.drawText(QRectF(34, 0, r.width() - 34, r.height()), Qt::AlignVCenter | Qt::AlignLeft, "KVN");
      p.setPen(t.accent);
      p.setFont(ArtFont(15));
      p.drawText(QRectF(76, 0, r.width() - 76, r.height()), Qt::AlignVCenter | Qt::AlignLeft, "AUDIO");
      return;
    }
    case Kind::AboutLogo:
      DrawBrandMark(p, QRectF(4, 0, 49, 49), t.accent, t.accentDark);
      return;
    case Kind::Headset:
      DrawHeadset(p, t, r);
      return;
    case Kind::EffectIcon:
      DrawEffectGlyph(p, e.variant, r.adjusted(3, 3, -3, -3), e.down ? Qt::white : t.textDim);
      return;
    case Kind::EffectArt:
      DrawEffectScene(p, t, e.variant, r);
      return;
    case Kind::MicArt:
      DrawMicrophone(p, t, r);
      return;
    case Kind::Listener:
      DrawListener(p, t, r);
      return;
    case Kind::Speaker:
      DrawSpeaker(p, t, e.variant, r);
      return;
    case Kind::VoiceCard:
      DrawVoiceCard(p, t, e.variant, e.down, r);
      return;
    default:
      return;
  }
}
