// Window shapes as unions of rectangles, and the Windows region-data block
// (RGNDATA: a 32-byte header, then left/top/right/bottom per rectangle).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/types.h"

namespace ui {

struct TRegion {
  std::vector<TRect> rects;
  TRect bounds;
  bool Contains(TPoint p) const;
};

// nullopt when the block is shorter than its header says, its header size
// is not 32 or its type is not 1 (rectangles).
std::optional<TRegion> RegionFromData(const uint8_t* data, size_t size);
std::vector<uint8_t> RegionToData(const TRegion& region);

}  // namespace ui
