/*
 * Turns one layout element into a finished image: its base-scale rectangle sets the pixel size,
 * its kind picks the routine that draws it, and HasAlpha decides whether the result keeps an alpha
 * channel.
 */
#include "tools/skingen/painter.h"

#include <cmath>

#include "tools/skingen/painter_parts.h"

bool HasAlpha(Kind kind) { return kind != Kind::Background && kind != Kind::Panel; }

QFont ArtFont(double pixels, bool bold) {
  QFont font("DejaVu Sans");
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  font.setBold(bold);
  return font;
}

QImage PaintElement(const Element& e, const Theme& t, double scale) {
  // Rounding can reach 0 for thin elements at small scales, so each side is held to at least 1
  // pixel.
  const int w = std::max(1, static_cast<int>(std::lround(e.rect.width() * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(e.rect.height() * scale)));
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Uses the rounded size instead of `scale`, so the drawing ends exactly at the image edge: 25
    // units at 1.25 give 31 pixels and a factor of 1.24.
    p.scale(static_cast<double>(w) / e.rect.width(), static_cast<double>(h) / e.rect.height());
    const QRectF r(0, 0, e.rect.width(), e.rect.height());
    switch (e.kind) {
      case Kind::Background:
        PaintBackground(p, t, r);
        break;
      case Kind::Panel:
        PaintPanel(p, t, r, e.variant);
        break;
      case Kind::Tab:
      case Kind::PageBadge:
        PaintTab(p, t, e, r);
        break;
      case Kind::Minimize:
      case Kind::Close:
      case Kind::MenuButton:
      case Kind::LedButton:
      case Kind::Toggle:
      case Kind::Button:
      case Kind::Preset:
      case Kind::Mode:
      case Kind::EffectButton:
      case Kind::MotionButton:
        PaintButton(p, t, e, r);
        break;
      case Kind::Track:
      case Kind::TrackFill:
      case Kind::Knob:
      case Kind::Scale:
      case Kind::Line:
      case Kind::Pill:
      case Kind::ValueBox:
      case Kind::LevelFill:
      case Kind::Radio:
      case Kind::SpeedTrack:
      case Kind::SpeedKnob:
      case Kind::StatusDot:
      case Kind::Channel:
      case Kind::Link:
        PaintControl(p, t, e, r);
        break;
      // A kind without a case above lands here, and PaintArt leaves the image transparent if it
      // doesn't know it either.
      default:
        PaintArt(p, t, e, r);
        break;
    }
  }
  if (!HasAlpha(e.kind)) return image.convertToFormat(QImage::Format_RGB888);
  return image.convertToFormat(QImage::Format_ARGB32);
}
