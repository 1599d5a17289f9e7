// Paints the graphic controls (image, label, shape, bevel) of a container
// in component order, as their parent window does.
#pragma once

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ui/controls.h"
#include "ui/graphics.h"

namespace ui::qt {

// Decoded pictures by serial; transparent bitmaps get their bottom-left
// colour keyed out.
class PictureCache {
 public:
  struct Wanted {
    const TPicture* picture;
    bool transparent;
  };

  const QImage& Get(const TPicture& picture, bool transparent);
  // Decodes those of `wanted` not yet decoded, two at a time: a window's
  // first paint decodes a whole page of pictures.
  void Prepare(const std::vector<Wanted>& wanted);

 private:
  static uint64_t Key(const TPicture& picture, bool transparent);
  const QImage& Keep(uint64_t key, QImage image);

  std::unordered_map<uint64_t, QImage> images_;
};

// Paints every showing graphic child of `container` at its place, `dirty`
// (container coordinates) limiting the work: rectangle by rectangle, each
// a plain clip, since a clip of many rectangles splits every picture into
// spans that the raster engine hands to its thread pool. `background`, when
// given, fills each rectangle first.
void PaintGraphicChildren(QPainter& painter, const TWinControl& container, const QRegion& dirty,
                          PictureCache& cache, std::optional<QColor> background = std::nullopt);

}  // namespace ui::qt
