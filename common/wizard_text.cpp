#include "common/wizard_text.h"

#include <vector>

#include "platform/profile.h"
#include "ui/graphic_controls.h"
#include "ui/sysutils.h"

namespace {

constexpr DWORD kValueBuffer = 2047;
constexpr size_t kTextChars = 127;
constexpr size_t kFontNameChars = 63;

std::vector<std::wstring> SplitAtCommas(const std::wstring& value) {
  std::vector<std::wstring> items(1);
  for (const wchar_t c : value) {
    if (c == L',') {
      items.emplace_back();
    } else {
      items.back() += c;
    }
  }
  return items;
}

// Fills `number` from a non-empty item; strict.
template <typename Number>
void Take(const std::vector<std::wstring>& items, size_t index, Number& number, bool& present) {
  if (index >= items.size() || items[index].empty()) return;
  number = static_cast<Number>(ui::StrToInt(items[index]));
  present = true;
}

}  // namespace

LanguageTextEntry TextEntryFromItems(const std::vector<std::wstring>& items) {
  LanguageTextEntry entry;
  if (!items.empty()) entry.text = items[0].substr(0, kTextChars);
  Take(items, 1, entry.upColor, entry.hasUpColor);
  Take(items, 2, entry.downColor, entry.hasDownColor);
  if (items.size() > 3 && !items[3].empty()) {
    entry.fontName = items[3].substr(0, kFontNameChars);
    entry.hasFont = true;
  }
  Take(items, 4, entry.fontSize, entry.hasFontSize);
  Take(items, 5, entry.left, entry.hasLeft);
  Take(items, 6, entry.top, entry.hasTop);
  Take(items, 7, entry.width, entry.hasWidth);
  Take(items, 8, entry.height, entry.hasHeight);
  return entry;
}

LanguageTextEntry ReadWizardText(const std::wstring& languageFile, const wchar_t* section,
                                 const wchar_t* key) {
  std::wstring value(kValueBuffer + 1, L'\0');
  value.resize(
      GetPrivateProfileStringW(section, key, L"", value.data(), kValueBuffer + 1, languageFile.c_str()));
  return TextEntryFromItems(SplitAtCommas(value));
}

void ApplyWizardLabel(ui::TLabel& label, const LanguageTextEntry& entry) {
  if (entry.text.empty() || entry.text == L"(null)") {
    label.SetVisible(false);
    return;
  }
  label.SetVisible(true);
  label.SetCaption(entry.text);
  if (entry.hasUpColor) label.Font()->SetColor(static_cast<ui::TColor>(entry.upColor));
  if (entry.hasFont) label.Font()->SetName(entry.fontName);
  if (entry.hasFontSize) label.Font()->SetSize(entry.fontSize);
  label.SetBounds(entry.hasLeft ? entry.left : label.Left(), entry.hasTop ? entry.top : label.Top(),
                  entry.hasWidth ? entry.width : label.Width(),
                  entry.hasHeight ? entry.height : label.Height());
}
