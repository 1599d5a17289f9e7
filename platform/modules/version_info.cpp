// File version records: the VS_VERSIONINFO block our executables carry in
// their ".kv_version" section.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/modules.h"
#include "platform/modules/elf_section.h"

namespace {

constexpr char kVersionSection[] = ".kv_version";
// wLength, wValueLength, wType.
constexpr size_t kHeaderBytes = 6;
// wLength is 16 bits wide, so no block is longer.
constexpr size_t kLongestBlock = 0xFFFF;
constexpr WORD kTextValue = 1;

WORD ReadWord(const BYTE* bytes) { return static_cast<WORD>(bytes[0] | (bytes[1] << 8)); }

void WriteWord(BYTE* bytes, WORD value) {
  bytes[0] = static_cast<BYTE>(value & 0xFF);
  bytes[1] = static_cast<BYTE>(value >> 8);
}

template <typename T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

// The whole block of `file`, or nullopt with last-error.
std::optional<std::string> ReadVersionBlock(LPCWSTR file) {
  if (!file || !*file) return Fail(ERROR_INVALID_PARAMETER, std::nullopt);
  const auto hostPath = platform::HostPath(file);
  if (!hostPath) return std::nullopt;
  platform::ElfSectionRead read = platform::ReadElfSection(*hostPath, kVersionSection, kLongestBlock);
  switch (read.status) {
    case platform::ElfSectionRead::Status::kFileError:
      return Fail(read.fileError, std::nullopt);
    case platform::ElfSectionRead::Status::kBadFormat:
      return Fail(ERROR_BAD_EXE_FORMAT, std::nullopt);
    case platform::ElfSectionRead::Status::kNoSection:
      return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, std::nullopt);
    case platform::ElfSectionRead::Status::kFound:
      break;
  }
  std::string& block = read.bytes;
  if (block.size() < kHeaderBytes) return Fail(ERROR_INVALID_DATA, std::nullopt);
  const WORD length = ReadWord(reinterpret_cast<const BYTE*>(block.data()));
  if (length < kHeaderBytes || length > block.size()) return Fail(ERROR_INVALID_DATA, std::nullopt);
  block.resize(length);
  return std::move(block);
}

bool NamesRoot(LPCWSTR subBlock) {
  return std::wstring_view(subBlock).find_first_not_of(L'\\') == std::wstring_view::npos;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle) {
  if (handle) *handle = 0;
  const auto block = ReadVersionBlock(file);
  return block ? static_cast<DWORD>(block->size()) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR file, DWORD /*handle*/, DWORD length, LPVOID data) {
  if (!data) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  // A shorter buffer could not even hold the length field we cut to fit.
  if (length < kHeaderBytes) return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  const auto block = ReadVersionBlock(file);
  if (!block) return FALSE;
  const size_t copied = std::min<size_t>(length, block->size());
  auto* out = static_cast<BYTE*>(data);
  std::memcpy(out, block->data(), copied);
  if (copied < block->size()) WriteWord(out, static_cast<WORD>(copied));
  return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
  if (!block || !subBlock || !buffer || !length) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (!NamesRoot(subBlock)) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, FALSE);
  const auto* bytes = static_cast<const BYTE*>(block);
  const size_t blockLength = ReadWord(bytes);
  const WORD valueLength = ReadWord(bytes + 2);
  const WORD type = ReadWord(bytes + 4);
  if (blockLength < kHeaderBytes) return Fail(ERROR_INVALID_DATA, FALSE);
  // The key: UTF-16 up to its NUL, then padding to a 4-byte boundary.
  size_t offset = kHeaderBytes;
  for (;;) {
    if (offset + 2 > blockLength) return Fail(ERROR_INVALID_DATA, FALSE);
    const WORD unit = ReadWord(bytes + offset);
    offset += 2;
    if (unit == 0) break;
  }
  offset = (offset + 3) & ~size_t{3};
  const size_t valueBytes = type == kTextValue ? valueLength * size_t{2} : valueLength;
  if (valueBytes > 0 && offset + valueBytes > blockLength) return Fail(ERROR_INVALID_DATA, FALSE);
  *buffer = const_cast<BYTE*>(bytes + offset);
  *length = valueLength;
  return TRUE;
}
