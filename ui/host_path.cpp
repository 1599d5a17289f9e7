#include "ui/host_path.h"

#include <fstream>

#include "base/text.h"
#include "platform/files.h"

namespace ui {

std::filesystem::path HostPathOf(const std::wstring& fileName) {
  if (!fileName.empty() && fileName[0] == L'/') return std::filesystem::path(base::WideToUtf8(fileName));
  return platform::HostPath(fileName).value_or(std::filesystem::path());
}

std::optional<std::vector<uint8_t>> ReadHostFile(const std::filesystem::path& file) {
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return std::nullopt;
  return bytes;
}

}  // namespace ui
