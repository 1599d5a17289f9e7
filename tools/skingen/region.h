// The window outline as the Windows region-data block of MainForm_Frame.rgn:
// a 32-byte header (size 32, type 1, rectangle count, data size, bounds)
// followed by the rectangles, all 32-bit little-endian.
#pragma once

#include <QByteArray>
#include <QRect>
#include <vector>

// Rectangles (left, top, right exclusive, bottom exclusive) covering a
// rounded rectangle of `width` × `height` with corner `radius`, one band per
// run of rows that share their left and right edge, top to bottom.
std::vector<QRect> RoundedRectBands(int width, int height, int radius);

QByteArray EncodeRegionData(const std::vector<QRect>& bands);
