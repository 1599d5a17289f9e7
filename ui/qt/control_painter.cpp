/*
 * Draws the windowless controls of a container, limited to the area that needs repainting.
 * PaintGraphicChildren collects the visible controls that touch the dirty area, has PictureCache
 * decode their pictures ahead, then goes through the merged dirty rectangles and passes the
 * controls to the painter for their type in container order, so later ones cover earlier ones.
 * Decoded pictures stay in the cache from one paint to the next. Its map has no lock: the calling
 * thread alone touches it, while the helper thread does nothing but decode.
 */
#include "ui/qt/control_painter.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <thread>

#include "ui/graphic_controls.h"
#include "ui/qt/qt_convert.h"

namespace ui::qt {
namespace {

constexpr TColor kShadow = 0x808080;
constexpr TColor kHighlight = 0xFFFFFF;

// Draws nothing for an empty picture or one that failed to decode. The reference from the cache is
// used up before the next cache call, which could drop the image.
void PaintImage(QPainter& p, const TImage& image, const QRect& rect, PictureCache& cache) {
  const TPicture& picture = *image.Picture();
  if (picture.Empty()) return;
  const QImage& decoded = cache.Get(picture, image.Transparent());
  if (decoded.isNull()) return;
  if (image.Stretch()) {
    p.drawImage(rect, decoded);
  } else if (image.Center()) {
    // A picture larger than the control gets a negative offset and overhangs both sides evenly:
    // 140 pixels in a width of 100 start at -20. The caller's clip cuts the overhang.
    p.drawImage(rect.x() + (rect.width() - decoded.width()) / 2,
                rect.y() + (rect.height() - decoded.height()) / 2, decoded);
  } else {
    // The source rectangle has the control's size, so the picture keeps its scale and loses what
    // lies beyond the right and bottom edges.
    p.drawImage(rect.topLeft(), decoded, QRect(0, 0, rect.width(), rect.height()));
  }
}

void PaintLabel(QPainter& p, const TLabel& label, const QRect& rect) {
  if (!label.Transparent()) p.fillRect(rect, ToQColor(label.Color()));
  p.setFont(ToQFont(*label.Font()));
  p.setPen(ToQColor(label.Font()->Color()));
  // With this flag an ampersand in the caption is not drawn but underlines the character after it.
  int flags = Qt::TextShowMnemonic;
  if (label.WordWrap()) flags |= Qt::TextWordWrap;
  switch (label.Alignment()) {
    case TAlignment::taLeftJustify:
      flags |= Qt::AlignLeft;
      break;
    case TAlignment::taRightJustify:
      flags |= Qt::AlignRight;
      break;
    case TAlignment::taCenter:
      flags |= Qt::AlignHCenter;
      break;
  }
  switch (label.Layout()) {
    case TTextLayout::tlTop:
      flags |= Qt::AlignTop;
      break;
    case TTextLayout::tlCenter:
      flags |= Qt::AlignVCenter;
      break;
    case TTextLayout::tlBottom:
      flags |= Qt::AlignBottom;
      break;
  }
  p.drawText(rect, flags, QString::fromStdWString(label.Caption()));
}

void PaintShape(QPainter& p, const TShape& shape, const QRect& rect) {
  const TPen& pen = *shape.Pen();
  // Width 0 means no outline at all. A visible pen counts as at least 1, so that the inset below
  // matches what is drawn.
  const int penWidth = pen.Style() == TPenStyle::psClear ? 0 : std::max(pen.Width(), 1);
  // The outline lies inside the control, as the VCL draws it.
  int x = rect.x() + penWidth / 2;
  // Qt centres a stroke on the path, so the path moves in by half the pen and shrinks by a whole
  // one. With a pen of 4 in a width of 100 it starts at 2 and is 96 wide, and the stroke covers 0
  // to 100.
  int y = rect.y() + penWidth / 2;
  int w = rect.width() - penWidth;
  int h = rect.height() - penWidth;
  const TShapeType type = shape.Shape();
  // The equal-sided shapes take the shorter side and sit in the middle: 99 by 59 becomes 59 by 59,
  // moved right by 20.
  if (type == TShapeType::stSquare || type == TShapeType::stRoundSquare || type == TShapeType::stCircle) {
    const int side = std::min(w, h);
    x += (w - side) / 2;
    y += (h - side) / 2;
    w = h = side;
  }
  if (penWidth == 0) {
    p.setPen(Qt::NoPen);
  } else {
    QPen qpen(ToQColor(pen.Color()), penWidth);
    qpen.setJoinStyle(Qt::MiterJoin);
    if (pen.Style() == TPenStyle::psDash) qpen.setStyle(Qt::DashLine);
    if (pen.Style() == TPenStyle::psDot) qpen.setStyle(Qt::DotLine);
    p.setPen(qpen);
  }
  if (shape.Brush()->Style() == TBrushStyle::bsClear) {
    p.setBrush(Qt::NoBrush);
  } else {
    p.setBrush(ToQColor(shape.Brush()->Color()));
  }
  // A control smaller than its pen would give a negative size here, hence the clamp to 0.
  const QRect box(x, y, std::max(w, 0), std::max(h, 0));
  switch (type) {
    case TShapeType::stRectangle:
    case TShapeType::stSquare:
      p.drawRect(box);
      break;
    case TShapeType::stRoundRect:
    case TShapeType::stRoundSquare: {
      const int radius = std::min(w, h) / 4;
      p.drawRoundedRect(box, radius, radius);
      break;
    }
    case TShapeType::stEllipse:
    case TShapeType::stCircle:
      p.drawEllipse(box);
      break;
  }
}

void Line(QPainter& p, TColor color, int x1, int y1, int x2, int y2) {
  p.setPen(ToQColor(color));
  p.drawLine(x1, y1, x2, y2);
}

void PaintBevel(QPainter& p, const TBevel& bevel, const QRect& r) {
  const bool lowered = bevel.Style() == TBevelStyle::bsLowered;
  const TColor first = lowered ? kShadow : kHighlight;
  const TColor second = lowered ? kHighlight : kShadow;
  // QRect's right() and bottom() are the last pixels inside the rectangle, so lines drawn there
  // still belong to the control.
  const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
  switch (bevel.Shape()) {
    case TBevelShape::bsBox:
      Line(p, first, l, t, rr, t);
      Line(p, first, l, t, l, b);
      // The second colour is drawn last and so takes the top right and bottom left corners.
      Line(p, second, l, b, rr, b);
      Line(p, second, rr, t, rr, b);
      break;
    case TBevelShape::bsFrame:
      p.setBrush(Qt::NoBrush);
      p.setPen(ToQColor(first));
      // A one-pixel outline covers one pixel more than the width given. In a width of 10 the first
      // frame covers pixels 0 to 8 and the second 1 to 9, so together they just fill the control.
      p.drawRect(l, t, r.width() - 2, r.height() - 2);
      p.setPen(ToQColor(second));
      p.drawRect(l + 1, t + 1, r.width() - 2, r.height() - 2);
      break;
    case TBevelShape::bsTopLine:
      Line(p, first, l, t, rr, t);
      Line(p, second, l, t + 1, rr, t + 1);
      break;
    case TBevelShape::bsBottomLine:
      Line(p, first, l, b - 1, rr, b - 1);
      Line(p, second, l, b, rr, b);
      break;
    case TBevelShape::bsLeftLine:
      Line(p, first, l, t, l, b);
      Line(p, second, l + 1, t, l + 1, b);
      break;
    case TBevelShape::bsRightLine:
      Line(p, first, rr - 1, t, rr - 1, b);
      Line(p, second, rr, t, rr, b);
      break;
    case TBevelShape::bsSpacer:
      break;
  }
}

}  // namespace

namespace {

// Runs on two threads at once during Prepare, so it works on locals and only reads the picture. A
// failed read yields a null image, which the cache keeps like any other, so the picture is not
// tried again at the next paint.
QImage Decode(const TPicture& picture, bool transparent) {
  const std::vector<uint8_t>& data = picture.Data();
  // fromRawData does not copy: the picture's bytes must stay in place until the reader is done.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                             static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  // An icon file can hold several images; the wanted one has to be selected before read().
  if (picture.Format() == TPictureFormat::Icon) reader.jumpToImage(picture.IconImage());
  QImage image = reader.read();
  const bool keyed = transparent && picture.Format() == TPictureFormat::Bmp;
  // An opaque picture stays opaque: it is copied onto the window, where one
  // with an alpha channel is blended pixel by pixel.
  image.convertTo(image.hasAlphaChannel() || keyed
                      ? QImage::Format_ARGB32_Premultiplied
                      : QImage::Format_RGB32);  // in place where the pixels allow
  if (keyed && !image.isNull()) {
    // Row 0 is the top, so this is the bottom left pixel. The key is held in a local because the
    // loop clears that pixel too.
    const QRgb key = image.pixel(0, image.height() - 1);
    const int width = image.width();  // a call per pixel costs the panel's start a skin's worth of them
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < width; ++x) {
        // In a premultiplied format a fully transparent pixel has zero colour as well as zero
        // alpha.
        if (line[x] == key) line[x] = 0;
      }
    }
  }
  return image;
}

}  // namespace

// Serials must stay below 2^63 for the flag to be free: serial 5 gives key 5 plain and
// 0x8000000000000005 transparent. The key follows the request, not the format, so a PNG asked for
// both ways is held twice.
uint64_t PictureCache::Key(const TPicture& picture, bool transparent) {
  // Bit 63 keeps the keyed-out variant apart from the plain one.
  return picture.Serial() | (transparent ? (1ull << 63) : 0);
}

const QImage& PictureCache::Keep(uint64_t key, QImage image) {
  // Clearing comes before the insert, so the new image survives it. The map grows to 513 entries
  // and the next insert empties it, which ends the references Get handed out earlier.
  if (images_.size() > 512) images_.clear();  // skins switch often; old ones go
  return images_.insert_or_assign(key, std::move(image)).first->second;
}

// The reference stays good until a later insert clears the map, so use it at once or copy the
// QImage.
const QImage& PictureCache::Get(const TPicture& picture, bool transparent) {
  const uint64_t key = Key(picture, transparent);
  const auto it = images_.find(key);
  if (it != images_.end()) return it->second;
  return Keep(key, Decode(picture, transparent));
}

void PictureCache::Prepare(const std::vector<Wanted>& wanted) {
  std::vector<Wanted> missing;
  std::vector<uint64_t> keys;
  for (const Wanted& w : wanted) {
    const uint64_t key = Key(*w.picture, w.transparent);
    // A picture shown by several controls is listed once, or both threads might decode it.
    if (images_.count(key) || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    missing.push_back(w);
    keys.push_back(key);
  }
  // A single picture is not worth a thread; Get decodes it when it is painted.
  if (missing.size() < 2) return;
  std::vector<QImage> decoded(missing.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    // The atomic counter gives an index to one thread only, so the two write different elements of
    // `decoded` and need no lock. With three pictures, one thread may take 0 and 2 and the other
    // 1.
    for (size_t i = next++; i < missing.size(); i = next++)
      decoded[i] = Decode(*missing[i].picture, missing[i].transparent);
  };
  std::thread helper(work);
  work();
  // The join must come before the results are read, and it lets the map be filled from this thread
  // alone.
  helper.join();
  for (size_t i = 0; i < missing.size(); ++i) Keep(keys[i], std::move(decoded[i]));
}

namespace {

// The dirty region as whole rectangles: each group of touching rectangles
// becomes the one rectangle around it. A moved control leaves a region of
// thin slivers (its old and new places, banded), and pictures blend far
// faster a row at a time than a pixel or two at a time; the few pixels the
// rectangles add around such a group are painted as they already are.
std::vector<QRect> Coalesced(const QRegion& dirty) {
  std::vector<QRect> parts(dirty.begin(), dirty.end());
  // A rectangle that has grown may now touch one before it in the list, so passes repeat until one
  // merges nothing.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < parts.size(); ++i) {
      for (size_t j = i + 1; j < parts.size(); ++j) {
        // Growing by one pixel makes rectangles that merely adjoin count as touching: one ending
        // at pixel 9 and one starting at 10 are merged.
        if (!parts[i].adjusted(-1, -1, 1, 1).intersects(parts[j])) continue;
        parts[i] |= parts[j];
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
        // Starts the inner loop again at i + 1, since the larger rectangle may reach parts that
        // were passed over before.
        j = i;
      }
    }
  }
  return parts;
}

}  // namespace

void PaintGraphicChildren(QPainter& painter, const TWinControl& container, const QRegion& dirty,
                          PictureCache& cache, std::optional<QColor> background) {
  // The showing graphic controls the dirty part touches, found once.
  const QRect bounds = dirty.boundingRect();
  std::vector<std::pair<const TControl*, QRect>> touched;
  std::vector<PictureCache::Wanted> pictures;
  for (int i = 0; i < container.ControlCount(); ++i) {
    const TControl* control = container.Controls(i);
    if (control->IsWindowed() || !control->Visible()) continue;
    const QRect rect(control->Left(), control->Top(), control->Width(), control->Height());
    // Merged rectangles stay within the bounding rectangle, so this early test loses no control
    // that a part could touch.
    if (rect.isEmpty() || !rect.intersects(bounds)) continue;
    touched.emplace_back(control, rect);
    if (const auto* image = dynamic_cast<const TImage*>(control); image && !image->Picture()->Empty())
      pictures.push_back({image->Picture(), image->Transparent()});
  }
  cache.Prepare(pictures);
  for (const QRect& part : Coalesced(dirty)) {
    if (background) painter.fillRect(part, *background);
    for (const auto& [control, rect] : touched) {
      // A control may touch the bounding rectangle and still miss this part.
      const QRect clip = rect.intersected(part);
      if (clip.isEmpty()) continue;
      // Each painter sets the pen, brush and font it draws with.
      painter.setClipRect(clip);
      if (const auto* image = dynamic_cast<const TImage*>(control)) {
        PaintImage(painter, *image, rect, cache);
      } else if (const auto* label = dynamic_cast<const TLabel*>(control)) {
        PaintLabel(painter, *label, rect);
      } else if (const auto* shape = dynamic_cast<const TShape*>(control)) {
        PaintShape(painter, *shape, rect);
      } else if (const auto* bevel = dynamic_cast<const TBevel*>(control)) {
        PaintBevel(painter, *bevel, rect);
      }
    }
  }
}

}  // namespace ui::qt
