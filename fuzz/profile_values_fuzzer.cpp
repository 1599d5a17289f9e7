// A sound profile made from the input, read the way the panel applies one:
// every [LED] value as a number, every [EQ] value as a preset's fields and
// every [Virtual7ch1] value as a speaker position. The panel applies them
// to a whole window; this exercises the conversions it uses on the way.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_reads.h"
#include "fuzz/scratch.h"
#include "panel/look/split_items.h"
#include "panel/sound/profile_fields.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "ui/sysutils.h"

using fuzz::Check;

namespace {

// The keys of one section, as the profile functions list them.
std::vector<std::wstring> KeysOf(const wchar_t* section, const std::wstring& file) {
  std::vector<wchar_t> buffer(4096);
  const DWORD count = GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), 4096, file.c_str());
  std::vector<std::wstring> keys;
  for (size_t start = 0; start < count && keys.size() < 32;) {
    keys.emplace_back(buffer.data() + start);
    start += keys.back().size() + 1;
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::wstring file = platform::WindowsPathOf(fuzz::WriteScratchFile("DefaultProfile.ini", bytes));

  for (const std::wstring& key : KeysOf(L"LED", file)) {
    const std::wstring text = ReadConfigText(file, L"LED", key.c_str());
    try {
      ui::StrToInt(text);
    } catch (const ui::EConvertError&) {
      // LoadLEDUI stops at such a key.
    }
  }
  for (const std::wstring& key : KeysOf(L"EQ", file)) {
    const std::vector<std::wstring> fields = panel::SplitItems(ReadConfigText(file, L"EQ", key.c_str(), 255));
    if (const auto numbers = panel::EqPresetNumbers(fields)) {
      Check(fields.size() >= panel::kEqPresetFields);
      for (int band = 0; band < panel::kEqBands; ++band)
        Check((*numbers)[band] >= 0 && (*numbers)[band] <= 0xFFFF);
    }
  }
  for (const std::wstring& key : KeysOf(L"Virtual7ch1", file)) {
    const std::wstring value = ReadConfigText(file, L"Virtual7ch1", key.c_str(), kPathValueChars);
    if (!panel::SpeakerPosition(value)) continue;
    // Only plain digits make a position: no blanks, signs but a leading minus, or quotes.
    const std::vector<std::wstring> items = panel::SplitItems(value);
    Check(items.size() == 2);
    for (const std::wstring& item : items)
      Check(item.find_first_of(L" \t+\"") == std::wstring::npos && item.find(L'-', 1) == std::wstring::npos);
  }
  return 0;
}
