// A real display for tests that look at windows as a window system stacks
// and shapes them: an Xvfb server of the test's own on a display number it
// picks (no window manager, a black root window), ended with the object,
// and pictures of the screen read with ImageMagick, for test processes
// without Qt.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace test {

class XvfbDisplay {
 public:
  XvfbDisplay(int width, int height);
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // ":N" once the server takes clients; empty when it could not start.
  const std::string& Name() const { return name_; }
  // Writes the whole screen to a PNG file (ImageMagick's import).
  bool Grab(const std::filesystem::path& png) const;

 private:
  pid_t pid_ = -1;
  std::string name_;
};

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  bool operator==(const Rgb&) const = default;
};
inline void PrintTo(const Rgb& c, std::ostream* out) {
  *out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// One pixel of a PNG file; nullopt when it cannot be read.
std::optional<Rgb> PixelOf(const std::filesystem::path& png, int x, int y);
// How many pixels of the `width` x `height` area at `x`, `y` of `png` differ
// from the picture `other` of that size by more than `fuzzPercent`; nullopt
// when the pictures cannot be compared.
std::optional<long> DifferingPixels(const std::filesystem::path& png, int x, int y, int width, int height,
                                    const std::filesystem::path& other, int fuzzPercent);

// How many pixels of that area of `png` are `colour` (within `fuzzPercent`).
std::optional<long> PixelsOfColour(const std::filesystem::path& png, int x, int y, int width, int height,
                                   Rgb colour, int fuzzPercent);

}  // namespace test
