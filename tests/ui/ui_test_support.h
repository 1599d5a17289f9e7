// Shared by the component library's tests: an application on a manual clock
// and small picture files written on the fly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/clock.h"
#include "ui/application.h"

namespace uitest {

struct AppFixture {
  base::ManualClock clock{1000};
  ui::TApplication app{clock};
};

// Just enough of a PNG file for its header: signature and IHDR.
inline std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height) {
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
  }
  bytes.insert(bytes.end(), {8, 6, 0, 0, 0});
  return bytes;
}

std::filesystem::path WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes);
// The same, as the wide path a picture is loaded from.
std::wstring TempPicture(const std::string& name, const std::vector<uint8_t>& bytes);

}  // namespace uitest
