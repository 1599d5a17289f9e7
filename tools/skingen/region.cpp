/*
 * Builds a rounded window outline as horizontal bands and packs them into the byte layout of a
 * Windows region. The bands use Qt's inclusive edges, and the encoder adds one to right and bottom
 * to make them exclusive.
 */
#include "tools/skingen/region.h"

#include <QtEndian>
#include <cmath>

std::vector<QRect> RoundedRectBands(int width, int height, int radius) {
  std::vector<QRect> bands;
  auto inset = [&](int row) {
    const int fromEdge = std::min(row, height - 1 - row);
    if (fromEdge >= radius) return 0;
    // Measures from the middle of the pixel row to the centre of the corner circle. With radius 8,
    // row 0 has dy 7.5 and an inset of 5; row 3 has dy 4.5 and an inset of 1.
    const double dy = radius - fromEdge - 0.5;
    return static_cast<int>(std::lround(radius - std::sqrt(radius * radius - dy * dy)));
  };
  for (int row = 0; row < height; ++row) {
    const int dx = inset(row);
    const int left = dx, right = width - dx;
    // Extends the last band while the edges stay the same, so the straight sides become one tall
    // rectangle.
    if (!bands.empty() && bands.back().left() == left && bands.back().right() + 1 == right &&
        bands.back().bottom() + 1 == row) {
      bands.back().setBottom(row);
    } else {
      bands.push_back(QRect(QPoint(left, row), QPoint(right - 1, row)));
    }
  }
  return bands;
}

QByteArray EncodeRegionData(const std::vector<QRect>& bands) {
  QByteArray out;
  auto put = [&out](qint32 v) {
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
  };
  // A default QRect is empty, so uniting it with the first band gives that band. With no bands the
  // written bounds are all 0.
  QRect bounds;
  for (const QRect& b : bands) bounds = bounds.united(b);
  put(32);
  put(1);  // RDH_RECTANGLES
  put(static_cast<qint32>(bands.size()));
  put(static_cast<qint32>(bands.size() * 16));
  // RECT edges: right and bottom are exclusive.
  put(bounds.left());
  put(bounds.top());
  put(bounds.right() + 1);
  put(bounds.bottom() + 1);
  for (const QRect& b : bands) {
    put(b.left());
    put(b.top());
    put(b.right() + 1);
    put(b.bottom() + 1);
  }
  return out;
}
