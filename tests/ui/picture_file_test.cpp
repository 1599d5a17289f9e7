// A picture loaded from a file reads the header at the load and the rest
// when its bytes are first asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/text.h"
#include "ui/graphics.h"
#include "ui/sysutils.h"
#include "ui_test_support.h"

namespace {

using namespace ui;

// A PNG header followed by `padding` bytes: larger than what the load reads.
std::vector<uint8_t> LargePng(uint32_t width, uint32_t height, size_t padding = 20000) {
  std::vector<uint8_t> bytes = uitest::PngHeader(width, height);
  for (size_t i = 0; i < padding; ++i) bytes.push_back(static_cast<uint8_t>(i));
  return bytes;
}

// A JPEG whose frame comes after a long metadata segment.
std::vector<uint8_t> JpegWithLongMetadata(int width, int height) {
  constexpr size_t kSegment = 9000;
  std::vector<uint8_t> b = {0xFF, 0xD8, 0xFF, 0xE1, kSegment >> 8, kSegment & 0xFF};
  b.resize(b.size() + kSegment - 2);
  b.insert(b.end(),
           {0xFF, 0xC0, 0x00, 0x11, 8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
            static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 3});
  return b;
}

TEST(PictureFileTest, BytesAreTheWholeFileWhateverItsSize) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int width;
    int height;
  };
  const std::vector<Case> cases = {
      {"small.png", uitest::PngHeader(5, 6), 5, 6},
      {"large.png", LargePng(800, 500), 800, 500},
      {"exif.jpg", JpegWithLongMetadata(640, 480), 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPicture picture;
    const std::wstring file = uitest::TempPicture(c.name, c.bytes);
    picture.LoadFromFile(file);
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), c.height);
    TPicture copy;
    copy.Assign(picture);
    EXPECT_EQ(copy.Data(), c.bytes);
    EXPECT_EQ(picture.Data(), c.bytes);
  }
}

// What happens to the file between the load and the first paint: the
// picture keeps its size, and draws nothing unless the file still holds it.
TEST(PictureFileTest, FileChangedBeforeTheFirstPaintDrawsNothing) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> change;
  };
  const std::vector<Case> cases = {
      {"deleted", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
      {"truncated", [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 10); }},
      {"another picture",
       [](const std::filesystem::path& file) {
         uitest::WriteTempFile(file.filename().string(), LargePng(9, 9));
       }},
      {"a folder now",
       [](const std::filesystem::path& file) {
         std::filesystem::remove(file);
         std::filesystem::create_directory(file);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = uitest::WriteTempFile("changed.png", LargePng(300, 200));
    TPicture picture;
    picture.LoadFromFile(base::Utf8ToWide(file.string()));
    c.change(file);
    EXPECT_TRUE(picture.Data().empty());
    EXPECT_FALSE(picture.Empty());
    EXPECT_EQ(picture.Width(), 300);
    EXPECT_EQ(picture.Height(), 200);
    std::filesystem::remove_all(file);
  }
}

TEST(PictureFileTest, LoadStillFailsOnWhatTheHeaderShows) {
  TPicture picture;
  picture.LoadFromFile(uitest::TempPicture("kept.png", uitest::PngHeader(3, 3)));
  EXPECT_THROW(picture.LoadFromFile(uitest::TempPicture("long.txt", std::vector<uint8_t>(10000, 'x'))),
               EInvalidGraphic);
  const std::filesystem::path folder = uitest::WriteTempFile("anchor", {}).parent_path() / "a-folder.png";
  std::filesystem::create_directories(folder);
  EXPECT_THROW(picture.LoadFromFile(base::Utf8ToWide(folder.string())), EFOpenError);
  EXPECT_EQ(picture.Width(), 3) << "a failed load leaves the picture as it was";
  EXPECT_EQ(picture.Data(), uitest::PngHeader(3, 3));
}

}  // namespace
