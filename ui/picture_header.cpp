// Picture sizes from file headers: BMP (core and info headers), PNG (IHDR),
// JPEG (the first start-of-frame marker) and icons (the directory entry
// shown, 0 meaning 256).
#include <algorithm>
#include <cstdlib>

#include "ui/graphics.h"

namespace ui {
namespace {

// Little-endian value of up to four bytes; like Be, it checks no bounds, so callers test the size
// first.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | b[at + i];
  return value;
}

uint32_t Be(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | b[at + i];
  return value;
}

TPictureHeader Bmp(const std::vector<uint8_t>& b) {
  // 26 bytes reach to the end of the info header's height field.
  if (b.size() < 26) return {};
  const uint32_t infoSize = Le(b, 14, 4);
  if (infoSize == 12)
    return {TPictureFormat::Bmp, static_cast<int>(Le(b, 18, 2)), static_cast<int>(Le(b, 20, 2))};
  if (infoSize < 40 || b.size() < 26) return {};
  const int width = static_cast<int32_t>(Le(b, 18, 4));
  // A negative height marks rows stored top down; the size is its absolute value.
  const int height = std::abs(static_cast<int32_t>(Le(b, 22, 4)));
  if (width <= 0 || height == 0) return {};
  return {TPictureFormat::Bmp, width, height};
}

TPictureHeader Png(const std::vector<uint8_t>& b) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() < 24 || !std::equal(kSignature, kSignature + 8, b.begin())) return {};
  if (Be(b, 12, 4) != 0x49484452) return {};  // "IHDR"
  return {TPictureFormat::Png, static_cast<int>(Be(b, 16, 4)), static_cast<int>(Be(b, 20, 4))};
}

TPictureHeader Jpeg(const std::vector<uint8_t>& b) {
  // Starts after the two-byte start marker and steps from segment to segment. Running out of bytes
  // gives None, which makes LoadFromFile read the whole file.
  size_t at = 2;
  while (at + 9 < b.size()) {
    if (b[at] != 0xFF) return {};
    const uint8_t marker = b[at + 1];
    // Extra 0xFF bytes may pad the space before a marker.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    // C4, C8 and CC lie in the range but do not start a frame.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame)
      return {TPictureFormat::Jpeg, static_cast<int>(Be(b, at + 7, 2)), static_cast<int>(Be(b, at + 5, 2))};
    // The length counts its own two bytes but not the marker: FF E0 00 10 moves on by 2 + 16 = 18.
    at += 2 + Be(b, at + 2, 2);
  }
  return {};
}

// The directory's 16-byte entries follow the 6-byte header.
TPictureHeader Icon(const std::vector<uint8_t>& b) {
  const size_t count = b.size() >= 6 ? Le(b, 4, 2) : 0;
  // The complete directory must be present, though not the images.
  if (count == 0 || b.size() < 6 + 16 * count) return {};
  constexpr int kDefaultIconSize = 32;  // SM_CXICON
  TPictureHeader best;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 6 + 16 * i;
    const int width = b[at] == 0 ? 256 : b[at];
    const int height = b[at + 1] == 0 ? 256 : b[at + 1];
    // Compares widths only, and the first of equal ones stays. Widths 16, 48, 32 pick 16, then 48
    // as the first large enough, then 32 as the smaller fit; 16 and 24 end at 24.
    const bool better = best.format == TPictureFormat::None ||
                        (width >= kDefaultIconSize ? best.width < kDefaultIconSize || width < best.width
                                                   : best.width < kDefaultIconSize && width > best.width);
    if (better) best = {TPictureFormat::Icon, width, height, static_cast<int>(i)};
  }
  return best;
}

}  // namespace

// The leading bytes choose the parser, whatever the file's name says; each test checks the length
// before it indexes.
TPictureHeader ReadPictureHeader(const std::vector<uint8_t>& b) {
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return Bmp(b);
  if (b.size() >= 1 && b[0] == 0x89) return Png(b);
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Jpeg(b);
  if (b.size() >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0) return Icon(b);
  return {};
}

}  // namespace ui
