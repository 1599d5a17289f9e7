#include "common/file_version.h"

#include <cwchar>
#include <vector>

#include "base/wide_format.h"
#include "platform/modules.h"
#include "platform/process.h"

namespace {
constexpr DWORD kFixedFileInfoSignature = 0xFEEF04BD;
constexpr size_t kVersionTextChars = 260;
}  // namespace

int GetFileVersionText(LPCWSTR fileName, LPWSTR out) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(fileName, &handle);
  if (size == 0) return 1;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(fileName, handle, size, block.data())) return 2;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length)) return 3;
  if (length == 0) return 4;
  if (fixed->dwSignature != kFixedFileInfoSignature) return 0;
  const std::wstring text = base::FormatWide(kVersionTextChars, L"%d.%d.%d.%d", fixed->dwFileVersionMS >> 16,
                                             fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16,
                                             fixed->dwFileVersionLS & 0xFFFF);
  std::wcscpy(out, text.c_str());
  return 0;
}

std::wstring OwnFileVersionText() {
  WCHAR version[kVersionTextChars] = L"";
  GetFileVersionText(platform::ProcessImagePath().c_str(), version);
  return version;
}
