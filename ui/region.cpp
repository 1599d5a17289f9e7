#include "ui/region.h"

#include <algorithm>

namespace ui {
namespace {

int32_t ReadInt(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

void WriteInt(std::vector<uint8_t>& out, int32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

}  // namespace

bool TRegion::Contains(TPoint p) const {
  return std::any_of(rects.begin(), rects.end(), [p](const TRect& r) { return r.Contains(p); });
}

std::optional<TRegion> RegionFromData(const uint8_t* data, size_t size) {
  if (size < 32 || ReadInt(data) != 32 || ReadInt(data + 4) != 1) return std::nullopt;
  const int32_t count = ReadInt(data + 8);
  if (count < 0 || static_cast<size_t>(count) > (size - 32) / 16) return std::nullopt;
  TRegion region;
  region.bounds = {ReadInt(data + 16), ReadInt(data + 20), ReadInt(data + 24), ReadInt(data + 28)};
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* r = data + 32 + 16 * i;
    region.rects.push_back({ReadInt(r), ReadInt(r + 4), ReadInt(r + 8), ReadInt(r + 12)});
  }
  return region;
}

std::vector<uint8_t> RegionToData(const TRegion& region) {
  std::vector<uint8_t> out;
  for (int32_t value :
       {32, 1, static_cast<int32_t>(region.rects.size()), static_cast<int32_t>(region.rects.size() * 16),
        region.bounds.Left, region.bounds.Top, region.bounds.Right, region.bounds.Bottom}) {
    WriteInt(out, value);
  }
  for (const TRect& r : region.rects) {
    for (int32_t value : {r.Left, r.Top, r.Right, r.Bottom}) WriteInt(out, value);
  }
  return out;
}

}  // namespace ui
