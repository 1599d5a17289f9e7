// Reading a shell link. The file may come from anywhere, so every count and
// offset is checked against the bytes actually present before it is used.
#include "base/text.h"
#include "platform/shell/link_format.h"

namespace platform::shell {
namespace {

// Little-endian reads that fail instead of running past the end.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  bool U16(uint32_t* value) { return Number(2, value); }
  bool U32(uint32_t* value) { return Number(4, value); }
  bool U64(uint64_t* value) {
    uint32_t low = 0;
    uint32_t high = 0;
    if (!U32(&low) || !U32(&high)) return false;
    *value = (static_cast<uint64_t>(high) << 32) | low;
    return true;
  }
  bool Take(size_t count, std::string_view* out) {
    if (count > bytes_.size() - pos_) return false;
    *out = bytes_.substr(pos_, count);
    pos_ += count;
    return true;
  }
  bool Skip(size_t count) {
    std::string_view ignored;
    return Take(count, &ignored);
  }
  // The next 32-bit number without moving on.
  bool Peek32(uint32_t* value) const { return ByteReader(bytes_.substr(pos_)).U32(value); }

 private:
  bool Number(int width, uint32_t* value) {
    std::string_view raw;
    if (!Take(static_cast<size_t>(width), &raw)) return false;
    *value = 0;
    for (int i = width - 1; i >= 0; --i) *value = (*value << 8) | static_cast<unsigned char>(raw[i]);
    return true;
  }

  std::string_view bytes_;
  size_t pos_ = 0;
};

uint32_t At32(std::string_view bytes, size_t offset) {
  uint32_t value = 0;
  ByteReader(bytes.substr(offset)).U32(&value);
  return value;
}

// NUL-terminated ANSI text starting at `offset` inside `block`.
bool AnsiStringAt(std::string_view block, uint32_t offset, std::wstring* out) {
  if (offset >= block.size()) return false;
  const size_t end = block.find('\0', offset);
  if (end == std::string_view::npos) return false;
  *out = base::AnsiToWide(block.substr(offset, end - offset));
  return true;
}

// NUL-terminated UTF-16LE text starting at `offset` inside `block`.
bool UnicodeStringAt(std::string_view block, uint32_t offset, std::wstring* out) {
  for (size_t pos = offset; pos < block.size() && block.size() - pos >= 2; pos += 2) {
    if (block[pos] == '\0' && block[pos + 1] == '\0') {
      *out = base::Utf16LeToWide(block.substr(offset, pos - offset));
      return true;
    }
  }
  return false;
}

// The local path a LinkInfo names: LocalBasePath followed by
// CommonPathSuffix, the Unicode forms when present. A LinkInfo for a network
// target only leaves `path` empty.
bool ParseLinkInfo(std::string_view info, std::wstring* path) {
  if (info.size() < kLinkInfoHeaderSize) return false;
  const uint32_t headerSize = At32(info, 4);
  if (headerSize < kLinkInfoHeaderSize || headerSize > info.size()) return false;
  const uint32_t flags = At32(info, 8);
  if (!(flags & kVolumeIdAndLocalBasePath)) return true;

  const auto inBody = [&](uint32_t offset) { return offset >= headerSize && offset < info.size(); };
  const uint32_t volumeOffset = At32(info, 0xC);
  if (!inBody(volumeOffset) || info.size() - volumeOffset < 4) return false;
  const uint32_t volumeSize = At32(info, volumeOffset);
  if (volumeSize < kVolumeIdMinimumSize || volumeSize > info.size() - volumeOffset) return false;

  const bool unicodeOffsets = headerSize >= kLinkInfoHeaderSizeUnicode;
  const uint32_t baseUnicode = unicodeOffsets ? At32(info, 0x1C) : 0;
  const uint32_t suffixUnicode = unicodeOffsets ? At32(info, 0x20) : 0;
  const auto text = [&](uint32_t unicodeOffset, uint32_t ansiOffset, std::wstring* out) {
    if (unicodeOffset != 0) return inBody(unicodeOffset) && UnicodeStringAt(info, unicodeOffset, out);
    return inBody(ansiOffset) && AnsiStringAt(info, ansiOffset, out);
  };
  std::wstring base;
  std::wstring suffix;
  if (!text(baseUnicode, At32(info, 0x10), &base) || !text(suffixUnicode, At32(info, 0x18), &suffix)) {
    return false;
  }
  *path = base + suffix;
  return true;
}

// One counted string of the string data.
bool StringData(ByteReader& in, bool unicode, std::wstring* out) {
  uint32_t count = 0;
  std::string_view raw;
  if (!in.U16(&count) || !in.Take(count * (unicode ? 2u : 1u), &raw)) return false;
  *out = unicode ? base::Utf16LeToWide(raw) : base::AnsiToWide(raw);
  return true;
}

// Extra data blocks up to the terminal block, which must be present.
bool SkipExtraData(ByteReader& in) {
  for (;;) {
    uint32_t blockSize = 0;
    if (!in.U32(&blockSize)) return false;
    if (blockSize < 4) return true;
    if (blockSize < 8 || !in.Skip(blockSize - 4)) return false;
  }
}

}  // namespace

std::optional<ShellLinkData> DecodeShellLink(std::string_view bytes) {
  ByteReader in(bytes);
  ShellLinkData data;
  uint32_t headerSize = 0;
  std::string_view clsid;
  uint32_t flags = 0;
  uint32_t iconIndex = 0;
  uint32_t ignored = 0;
  if (!in.U32(&headerSize) || headerSize != kHeaderSize || !in.Take(16, &clsid) || clsid != kLinkClsid ||
      !in.U32(&flags) || !in.U32(&data.fileAttributes) || !in.U64(&data.creationTime) ||
      !in.U64(&data.accessTime) || !in.U64(&data.writeTime) || !in.U32(&data.fileSize) ||
      !in.U32(&iconIndex) || !in.U32(&ignored) /* ShowCommand */ || !in.Skip(12) /* HotKey and reserved */) {
    return std::nullopt;
  }
  data.iconIndex = static_cast<int>(iconIndex);

  if (flags & kHasLinkTargetIdList) {
    uint32_t idListSize = 0;
    if (!in.U16(&idListSize) || !in.Skip(idListSize)) return std::nullopt;
  }
  if (flags & kHasLinkInfo) {
    uint32_t infoSize = 0;
    std::string_view info;
    if (!in.Peek32(&infoSize) || !in.Take(infoSize, &info)) return std::nullopt;
    std::wstring path;
    if (!ParseLinkInfo(info, &path)) return std::nullopt;
    if (!(flags & kForceNoLinkInfo)) data.path = std::move(path);
  }

  const bool unicode = flags & kIsUnicode;
  std::wstring relativePath;
  const std::pair<uint32_t, std::wstring*> strings[] = {
      {kHasName, &data.description},
      {kHasRelativePath, &relativePath},
      {kHasWorkingDir, &data.workingDirectory},
      {kHasArguments, &data.arguments},
      {kHasIconLocation, &data.iconLocation},
  };
  for (const auto& [flag, out] : strings) {
    if ((flags & flag) && !StringData(in, unicode, out)) return std::nullopt;
  }
  if (!SkipExtraData(in)) return std::nullopt;
  return data;
}

}  // namespace platform::shell
