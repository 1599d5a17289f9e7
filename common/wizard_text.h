// The texts of the setup and uninstall wizards: one language-file value per
// control, its items split at every comma (no quotes) into text, colours,
// font, size and position. Numbers are strict: a value that is not one fails
// the load with the component library's conversion error.
#pragma once

#include <string>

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

// Reads `key` of `section` from `languageFile`; the first nine items count.
// An absent or empty key gives an entry with an empty text. Raises
// ui::EConvertError for an item that must be a number and is not.
LanguageTextEntry ReadWizardText(const std::wstring& languageFile, const wchar_t* section,
                                 const wchar_t* key);

// Puts the whole entry on a label: hidden when the text is empty or
// "(null)", otherwise shown with the text and each colour, font, size and
// position the entry gives (no screen factor).
void ApplyWizardLabel(ui::TLabel& label, const LanguageTextEntry& entry);
