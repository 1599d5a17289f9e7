// Files the library reads for the programs: a Windows path of the machine
// ("C:\..."), or an absolute host path (tests, form files).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// Empty when a Windows path cannot be mapped.
std::filesystem::path HostPathOf(const std::wstring& fileName);

// The whole content of a host file in one read; nullopt when it cannot be
// opened or read (a folder included). Skin pictures run to megabytes, which a
// character-by-character copy takes a noticeable part of a second over.
std::optional<std::vector<uint8_t>> ReadHostFile(const std::filesystem::path& file);

// The first `limit` bytes of a host file (all of a shorter one) and the
// file's whole size; nullopt as ReadHostFile.
struct HostFileStart {
  std::vector<uint8_t> bytes;
  uint64_t size = 0;
};
std::optional<HostFileStart> ReadHostFileStart(const std::filesystem::path& file, size_t limit);

}  // namespace ui
