#include "platform/modules/elf_section.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

static_assert(std::endian::native == std::endian::little, "ELF headers are read in place");

using Status = ElfSectionRead::Status;

// Windows tells a missing file from a missing folder on its way.
DWORD OpenError(int error, const std::filesystem::path& path) {
  std::error_code ignored;
  switch (error) {
    case ENOENT:
      return std::filesystem::is_directory(path.parent_path(), ignored) ? ERROR_FILE_NOT_FOUND
                                                                        : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_ACCESS_DENIED;  // EACCES, EISDIR, EPERM and the like
  }
}

class File {
 public:
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  explicit File(const std::filesystem::path& path)
      : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  ~File() {
    if (fd_ >= 0) close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  int Descriptor() const { return fd_; }

  // Reads exactly `size` bytes at `offset`; the caller has checked the range.
  bool Read(uint64_t offset, void* buffer, size_t size) const {
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
      const ssize_t got = pread(fd_, out, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      out += got;
      offset += static_cast<uint64_t>(got);
      size -= static_cast<size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
};

// True when [offset, offset + size) lies inside a file of `fileSize` bytes.
bool Inside(uint64_t offset, uint64_t size, uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

template <typename Ehdr, typename Shdr>
ElfSectionRead FindSection(const File& file, uint64_t fileSize, std::string_view name, size_t maxBytes) {
  ElfSectionRead result;
  result.status = Status::kBadFormat;
  Ehdr header;
  if (!Inside(0, sizeof header, fileSize) || !file.Read(0, &header, sizeof header)) return result;
  if (header.e_shoff == 0) {
    result.status = Status::kNoSection;
    return result;
  }
  const uint64_t tableOffset = header.e_shoff;
  const uint64_t entrySize = header.e_shentsize;
  if (entrySize < sizeof(Shdr) || !Inside(tableOffset, entrySize, fileSize)) return result;
  auto readHeader = [&](uint64_t index, Shdr* section) {
    return file.Read(tableOffset + index * entrySize, section, sizeof(Shdr));
  };
  // Files with many sections keep the real count and names index in the
  // first section header.
  uint64_t count = header.e_shnum;
  uint64_t namesIndex = header.e_shstrndx;
  if (count == 0 || namesIndex == SHN_XINDEX) {
    Shdr first;
    if (!readHeader(0, &first)) return result;
    if (count == 0) count = first.sh_size;
    if (namesIndex == SHN_XINDEX) namesIndex = first.sh_link;
  }
  if (count > (fileSize - tableOffset) / entrySize || namesIndex >= count) return result;
  Shdr names;
  if (!readHeader(namesIndex, &names) || names.sh_type == SHT_NOBITS ||
      !Inside(names.sh_offset, names.sh_size, fileSize)) {
    return result;
  }
  // A name matches when its bytes and a NUL lie inside the names section.
  std::string candidate(name.size() + 1, '\0');
  for (uint64_t index = 0; index < count; ++index) {
    Shdr section;
    if (!readHeader(index, &section)) return result;
    if (section.sh_name >= names.sh_size || candidate.size() > names.sh_size - section.sh_name) continue;
    if (!file.Read(names.sh_offset + section.sh_name, candidate.data(), candidate.size())) return result;
    if (candidate.back() != '\0' || std::string_view(candidate.data(), name.size()) != name) continue;
    if (section.sh_type == SHT_NOBITS) {
      result.status = Status::kFound;
      return result;
    }
    if (!Inside(section.sh_offset, section.sh_size, fileSize)) return result;
    result.bytes.resize(static_cast<size_t>(std::min<uint64_t>(section.sh_size, maxBytes)));
    if (!file.Read(section.sh_offset, result.bytes.data(), result.bytes.size())) {
      result.bytes.clear();
      return result;
    }
    result.status = Status::kFound;
    return result;
  }
  result.status = Status::kNoSection;
  return result;
}

}  // namespace

ElfSectionRead ReadElfSection(const std::filesystem::path& path, std::string_view name, size_t maxBytes) {
  ElfSectionRead result;
  File file(path);
  struct stat info;
  if (file.Descriptor() < 0 || fstat(file.Descriptor(), &info) != 0) {
    result.fileError = OpenError(errno, path);
    return result;
  }
  if (!S_ISREG(info.st_mode)) {  // folders and devices
    result.fileError = ERROR_ACCESS_DENIED;
    return result;
  }
  const uint64_t fileSize = static_cast<uint64_t>(info.st_size);
  unsigned char ident[EI_NIDENT];
  result.status = Status::kBadFormat;
  if (!Inside(0, sizeof ident, fileSize) || !file.Read(0, ident, sizeof ident) ||
      std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB) {
    return result;
  }
  if (ident[EI_CLASS] == ELFCLASS32)
    return FindSection<Elf32_Ehdr, Elf32_Shdr>(file, fileSize, name, maxBytes);
  if (ident[EI_CLASS] == ELFCLASS64)
    return FindSection<Elf64_Ehdr, Elf64_Shdr>(file, fileSize, name, maxBytes);
  return result;
}

}  // namespace platform
