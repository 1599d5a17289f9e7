// The language loader on a Language.ini made from the input, in both the
// current and the old layout rules. The first byte picks the rule.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/scratch.h"
#include "panel/look/language_texts.h"
#include "platform/files.h"
#include "ui/sysutils.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool oldVersion = data[0] & 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::wstring file = platform::WindowsPathOf(fuzz::WriteScratchFile("Language.ini", bytes));

  panel::LanguageTexts texts;
  try {
    panel::LoadLanguage(file, oldVersion, texts);
  } catch (const ui::EConvertError&) {
    // A number item that is not one: the entries read before it stay.
  }
  Check(texts.entries.size() == panel::PanelTextKeys().size());
  Check(texts.global.font.size() <= 67);
  for (const panel::PanelTextEntry& entry : texts.entries) {
    Check(entry.text.size() <= 127 && entry.fontName.size() <= 63);
  }
  return 0;
}
