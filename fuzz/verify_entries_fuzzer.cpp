// CDeviceIdMgr::VerifyEntries on arbitrary entry texts: the input is UTF-8,
// one entry per line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text.h"
#include "common/device_id_mgr.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::wstring text = base::Utf8ToWide(bytes);

  CDeviceIdMgr group;
  size_t start = 0;
  // The <= matters: empty text still gives one empty entry, and "a\n" gives "a" and then, at start
  // 2, an empty one.
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    group.AddRawEntry(text.substr(start, end - start));
    start = end + 1;
  }
  const int result = group.VerifyEntries();
  Check(result == 0 || result == 1);
  for (const auto& [name, code] : group.VerifiedEntries()) {
    Check(!name.empty() && !code.empty() && name.front() != L' ' && name.back() != L' ');
    Check(name.find(L',') == std::wstring::npos);
    Check(group.IsSupportedId(name));
    // A verified name must also be found in ASCII upper case, so the lookup cannot depend on the
    // case of those letters.
    Check(group.IsSupportedId(base::AsciiUpper(name)));
  }
  // Raw entries may have failed verification, so the answer is ignored here.
  for (const std::wstring& entry : group.RawEntries()) group.IsSupportedId(entry);

  // The decoder on the raw bytes, into a small buffer.
  BYTE out[48];
  size_t length = 0;
  if (CDeviceIdMgr::DecodeBase64(bytes.data(), bytes.size(), out, sizeof out, &length) == 0) {
    // Success must leave length below 48, and each full group of four characters yields at most
    // three bytes: 10 input bytes allow 6.
    Check(length < sizeof out && length <= bytes.size() / 4 * 3);
  }
  return 0;
}
