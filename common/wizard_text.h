// The texts of the setup and uninstall wizards: one language-file value per
// control, its items split at every comma (no quotes) into text, colours,
// font, size and position. Numbers are strict: a value that is not one fails
// the load with the component library's conversion error.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

namespace ui {
class TLabel;
}

struct LanguageTextEntry {
  std::wstring text;  // at most 127 characters
  DWORD upColor = 0;  // 0x00BBGGRR
  DWORD downColor = 0;
  std::wstring fontName;  // at most 63 characters
  int fontSize = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool hasUpColor = false;
  bool hasDownColor = false;
  bool hasFont = false;
  bool hasFontSize = false;
  bool hasLeft = false;
  bool hasTop = false;
  bool hasWidth = false;
  bool hasHeight = false;
};

// The entry that the items of one language-file value give, in this order:
// text, up colour, down colour, font name, font size, left, top, width,
// height; items after the ninth are not looked at. The text is cut to 127
// characters, the font name to 63; an empty item leaves its field absent.
// Raises ui::EConvertError for an item that must be a number and is not.
LanguageTextEntry TextEntryFromItems(const std::vector<std::wstring>& items);

// Reads `key` of `section` from `languageFile`; the first nine items count.
// An absent or empty key gives an entry with an empty text. Raises
// ui::EConvertError for an item that must be a number and is not.
LanguageTextEntry ReadWizardText(const std::wstring& languageFile, const wchar_t* section,
                                 const wchar_t* key);

// Puts the whole entry on a label: hidden when the text is empty or
// "(null)", otherwise shown with the text and each colour, font, size and
// position the entry gives (no screen factor).
void ApplyWizardLabel(ui::TLabel& label, const LanguageTextEntry& entry);
