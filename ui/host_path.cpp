/*
 * Turns a program's file name into a host path and reads the file from its start, up to a limit.
 * Failures come back as an empty path or nullopt, and an empty path passed on to the readers gives
 * nullopt in turn.
 */
#include "ui/host_path.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "base/text.h"
#include "platform/files.h"

namespace ui {

std::filesystem::path HostPathOf(const std::wstring& fileName) {
  if (!fileName.empty() && fileName[0] == L'/') return std::filesystem::path(base::WideToUtf8(fileName));
  return platform::HostPath(fileName).value_or(std::filesystem::path());
}

std::optional<HostFileStart> ReadHostFileStart(const std::filesystem::path& file, size_t limit) {
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
  // Opened at the end so that tellg gives the size; seekg then goes back for the read.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  HostFileStart start;
  start.size = static_cast<uint64_t>(in.tellg());
  start.bytes.resize(static_cast<size_t>(std::min<uint64_t>(start.size, limit)));
  in.seekg(0);
  // Fails if fewer bytes arrive than the size promised.
  if (!in.read(reinterpret_cast<char*>(start.bytes.data()), static_cast<std::streamsize>(start.bytes.size())))
    return std::nullopt;
  return start;
}

std::optional<std::vector<uint8_t>> ReadHostFile(const std::filesystem::path& file) {
  auto whole = ReadHostFileStart(file, SIZE_MAX);
  if (!whole) return std::nullopt;
  return std::move(whole->bytes);
}

}  // namespace ui
