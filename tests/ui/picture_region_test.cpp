#include <gtest/gtest.h>

#include <vector>

#include "ui/graphics.h"
#include "ui/region.h"
#include "ui/sysutils.h"
#include "ui_test_support.h"

namespace {

using namespace ui;

std::vector<uint8_t> Bmp(int32_t width, int32_t height) {
  std::vector<uint8_t> b = {'B', 'M'};
  b.resize(54);
  b[14] = 40;
  for (int i = 0; i < 4; ++i) {
    b[18 + i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (8 * i));
    b[22 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
  }
  return b;
}

std::vector<uint8_t> Jpeg(int width, int height) {
  // SOI, an APP0 segment to skip, then SOF0 with the size.
  std::vector<uint8_t> b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F', 0xFF, 0xC0, 0x00, 0x11, 8};
  b.insert(b.end(), {static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
                     static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 3});
  return b;
}

// An icon file's header and directory, one square image per size (0: 256).
std::vector<uint8_t> Icon(std::vector<uint8_t> sizes) {
  std::vector<uint8_t> b = {0, 0, 1, 0, static_cast<uint8_t>(sizes.size()), 0};
  for (const uint8_t size : sizes) {
    b.insert(b.end(), {size, size});
    b.resize(b.size() + 14);
  }
  return b;
}

TEST(PictureHeaderTest, ReadsSizesOfEveryFormat) {
  struct Case {
    std::vector<uint8_t> bytes;
    TPictureFormat format;
    int width;
    int height;
    int image = 0;
  };
  const std::vector<Case> cases = {
      {Bmp(819, 513), TPictureFormat::Bmp, 819, 513},
      {Bmp(33, -17), TPictureFormat::Bmp, 33, 17},  // top-down bitmap
      {uitest::PngHeader(57, 49), TPictureFormat::Png, 57, 49},
      {Jpeg(640, 480), TPictureFormat::Jpeg, 640, 480},
      {Icon({32}), TPictureFormat::Icon, 32, 32},
      {Icon({0}), TPictureFormat::Icon, 256, 256},
      // An icon shows at the default icon size: 32, else the next larger, else the largest.
      {Icon({16, 24, 32, 48, 0}), TPictureFormat::Icon, 32, 32, 2},
      {Icon({16, 0, 48}), TPictureFormat::Icon, 48, 48, 2},
      {Icon({16, 24}), TPictureFormat::Icon, 24, 24, 1},
      {{0, 0, 1, 0, 2, 0, 32, 32}, TPictureFormat::None, 0, 0},  // a directory cut short
      {{'B', 'M', 0}, TPictureFormat::None, 0, 0},
      {{0xFF, 0xD8, 0xFF, 0xD9}, TPictureFormat::None, 0, 0},
      {{'G', 'I', 'F', '8', '9', 'a'}, TPictureFormat::None, 0, 0},
  };
  for (const Case& c : cases) {
    const TPictureHeader header = ReadPictureHeader(c.bytes);
    EXPECT_EQ(header.format, c.format);
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ(header.image, c.image);
  }
}

// Checks read what a picture shows by where it came from.
TEST(PictureSourceTest, FollowsTheContentThroughLoadsAssignAndClear) {
  TPicture picture;
  const std::wstring file = uitest::TempPicture("source.png", uitest::PngHeader(4, 3));
  picture.LoadFromFile(file);
  EXPECT_EQ(picture.Source(), file);
  picture.SetSource(L"Skin:MainForm_Back");
  EXPECT_EQ(picture.Source(), L"Skin:MainForm_Back");

  // A failed load leaves the picture, its source included, as it was.
  EXPECT_THROW(picture.LoadFromFile(uitest::TempPicture("bad.png", {'G', 'I', 'F'})), EInvalidGraphic);
  EXPECT_THROW(picture.LoadFromBytes({1, 2, 3}), EInvalidGraphic);
  EXPECT_EQ(picture.Source(), L"Skin:MainForm_Back");

  TPicture copy;
  copy.Assign(picture);
  EXPECT_EQ(copy.Source(), L"Skin:MainForm_Back");
  copy.LoadFromBytes(uitest::PngHeader(2, 2));
  EXPECT_EQ(copy.Source(), L"") << "bytes of unknown origin";
  picture.Clear();
  EXPECT_EQ(picture.Source(), L"");
}

TEST(RegionTest, ReadsTheRegionDataBlockAndWritesItBack) {
  TRegion region;
  region.rects = {{0, 0, 100, 10}, {5, 10, 95, 60}};
  region.bounds = {0, 0, 100, 60};
  const std::vector<uint8_t> data = RegionToData(region);
  ASSERT_EQ(data.size(), 32u + 2 * 16);
  const auto back = RegionFromData(data.data(), data.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rects, region.rects);
  EXPECT_EQ(back->bounds, region.bounds);
  EXPECT_TRUE(back->Contains({50, 5}));
  EXPECT_FALSE(back->Contains({2, 30}));

  EXPECT_FALSE(RegionFromData(data.data(), data.size() - 1)) << "a rectangle cut short";
  std::vector<uint8_t> wrongType = data;
  wrongType[4] = 2;
  EXPECT_FALSE(RegionFromData(wrongType.data(), wrongType.size()));
  EXPECT_FALSE(RegionFromData(data.data(), 16));
}

}  // namespace
