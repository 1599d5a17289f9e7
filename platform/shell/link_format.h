// Internal: the byte layout of a shell link, apart from files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell.h"

namespace platform::shell {

constexpr uint32_t kHeaderSize = 0x4C;
// CLSID_ShellLink {00021401-0000-0000-C000-000000000046} as stored.
constexpr std::string_view kLinkClsid("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);

// LinkFlags.
constexpr uint32_t kHasLinkTargetIdList = 0x1;
constexpr uint32_t kHasLinkInfo = 0x2;
constexpr uint32_t kHasName = 0x4;
constexpr uint32_t kHasRelativePath = 0x8;
constexpr uint32_t kHasWorkingDir = 0x10;
constexpr uint32_t kHasArguments = 0x20;
constexpr uint32_t kHasIconLocation = 0x40;
constexpr uint32_t kIsUnicode = 0x80;
constexpr uint32_t kForceNoLinkInfo = 0x100;

// LinkInfo.
constexpr uint32_t kLinkInfoHeaderSize = 0x1C;
constexpr uint32_t kLinkInfoHeaderSizeUnicode = 0x24;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr uint32_t kVolumeIdMinimumSize = 0x11;  // the fixed fields and at least a label's NUL
constexpr uint32_t kDriveFixed = 3;

constexpr uint32_t kShowNormal = 1;

// The file's bytes for `data`: Unicode string data, and a LinkInfo only when
// there is a path.
std::string EncodeShellLink(const ShellLinkData& data);

// nullopt unless `bytes` is a complete, well-formed shell link.
std::optional<ShellLinkData> DecodeShellLink(std::string_view bytes);

}  // namespace platform::shell
