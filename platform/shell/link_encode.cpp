// Writing a shell link: header, LinkInfo, string data, terminal block.
#include "base/text.h"
#include "platform/shell/link_format.h"

namespace platform::shell {
namespace {

class ByteWriter {
 public:
  void U16(uint32_t value) {
    for (int shift = 0; shift < 16; shift += 8) bytes_ += static_cast<char>((value >> shift) & 0xFF);
  }
  void U32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes_ += static_cast<char>((value >> shift) & 0xFF);
  }
  void U64(uint64_t value) {
    U32(static_cast<uint32_t>(value));
    U32(static_cast<uint32_t>(value >> 32));
  }
  void Bytes(std::string_view bytes) { bytes_ += bytes; }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

uint32_t Size(size_t size) { return static_cast<uint32_t>(size); }

// A VolumeID for a fixed drive with an empty label; the link is resolved by
// its path, so the serial number stays 0.
std::string VolumeId() {
  ByteWriter volume;
  volume.U32(kVolumeIdMinimumSize);
  volume.U32(kDriveFixed);
  volume.U32(0);     // DriveSerialNumber
  volume.U32(0x10);  // VolumeLabelOffset
  volume.Bytes(std::string_view("\0", 1));
  return volume.Take();
}

// LinkInfo with the optional Unicode offsets, so that paths outside the ANSI
// code page survive: LocalBasePath, CommonPathSuffix and their Unicode twins.
std::string LinkInfo(const std::wstring& path) {
  const std::string volume = VolumeId();
  const std::string ansiPath = base::WideToAnsi(path) + '\0';
  const std::string ansiSuffix(1, '\0');
  const std::string unicodePath = base::WideToUtf16Le(path) + std::string(2, '\0');
  const std::string unicodeSuffix(2, '\0');

  const uint32_t volumeOffset = kLinkInfoHeaderSizeUnicode;
  const uint32_t pathOffset = volumeOffset + Size(volume.size());
  const uint32_t suffixOffset = pathOffset + Size(ansiPath.size());
  const uint32_t unicodePathOffset = suffixOffset + Size(ansiSuffix.size());
  const uint32_t unicodeSuffixOffset = unicodePathOffset + Size(unicodePath.size());
  const uint32_t total = unicodeSuffixOffset + Size(unicodeSuffix.size());

  ByteWriter info;
  info.U32(total);
  info.U32(kLinkInfoHeaderSizeUnicode);
  info.U32(kVolumeIdAndLocalBasePath);
  info.U32(volumeOffset);
  info.U32(pathOffset);
  info.U32(0);  // CommonNetworkRelativeLinkOffset
  info.U32(suffixOffset);
  info.U32(unicodePathOffset);
  info.U32(unicodeSuffixOffset);
  info.Bytes(volume);
  info.Bytes(ansiPath);
  info.Bytes(ansiSuffix);
  info.Bytes(unicodePath);
  info.Bytes(unicodeSuffix);
  return info.Take();
}

// Counted UTF-16LE text without a terminator. The setters keep every text
// well below the 16-bit count.
void StringData(ByteWriter& out, const std::wstring& text) {
  const std::string units = base::WideToUtf16Le(text);
  out.U16(Size(units.size() / 2));
  out.Bytes(units);
}

}  // namespace

std::string EncodeShellLink(const ShellLinkData& data) {
  uint32_t flags = kIsUnicode;
  if (!data.path.empty()) flags |= kHasLinkInfo;
  if (!data.description.empty()) flags |= kHasName;
  if (!data.workingDirectory.empty()) flags |= kHasWorkingDir;
  if (!data.arguments.empty()) flags |= kHasArguments;
  if (!data.iconLocation.empty()) flags |= kHasIconLocation;

  ByteWriter out;
  out.U32(kHeaderSize);
  out.Bytes(kLinkClsid);
  out.U32(flags);
  out.U32(data.fileAttributes);
  out.U64(data.creationTime);
  out.U64(data.accessTime);
  out.U64(data.writeTime);
  out.U32(data.fileSize);
  out.U32(static_cast<uint32_t>(data.iconIndex));
  out.U32(kShowNormal);
  out.U16(0);  // HotKey
  out.U16(0);  // Reserved1
  out.U32(0);  // Reserved2
  out.U32(0);  // Reserved3

  if (flags & kHasLinkInfo) out.Bytes(LinkInfo(data.path));
  if (flags & kHasName) StringData(out, data.description);
  if (flags & kHasWorkingDir) StringData(out, data.workingDirectory);
  if (flags & kHasArguments) StringData(out, data.arguments);
  if (flags & kHasIconLocation) StringData(out, data.iconLocation);
  out.U32(0);  // TerminalBlock
  return out.Take();
}

}  // namespace platform::shell
