// Reads one named section of an ELF file: the carrier of the Windows image
// properties (version record, resources) in our executables.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/win_types.h"

namespace platform {

struct ElfSectionRead {
  enum class Status {
    kFound,
    kNoSection,  // a sound ELF file without that section
    kBadFormat,  // not a little-endian ELF file, or headers that point outside it
    kFileError,  // cannot be opened or read; see `fileError`
  };
  Status status = Status::kFileError;
  DWORD fileError = ERROR_SUCCESS;
  std::string bytes;  // with kFound: the section's contents, at most `maxBytes`
};

// Reads only the ELF header, the section headers, the section names and the
// section itself; every offset is checked against the file's size, so a
// truncated or hostile file ends in kBadFormat.
ElfSectionRead ReadElfSection(const std::filesystem::path& file, std::string_view name, size_t maxBytes);

}  // namespace platform
