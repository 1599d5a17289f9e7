// The panel's language texts: the keys of Language.ini it reads, the control
// each one captions and the state that gives it its down colour, and the
// loader that fills the text entries and the [GlobalFont] settings.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/wizard_text.h"
#include "panel/look/display_state.h"

namespace panel {

// The wizards' text entry plus the page the label is shown on.
struct PanelTextEntry : LanguageTextEntry {
  int page = 0;
};

// [GlobalFont]: what entries without their own colour, font or size take.
struct GlobalFont {
  DWORD colorUp = 0;    // 0: none
  DWORD colorDown = 0;  // 0: none
  std::wstring font;    // empty: none; at most 67 characters
  int fontSize = -1;    // -1: none
};

using StateTest = bool (*)(const DisplayState&);

// One key of the panel's table. `control` is the main window's control it
// captions (nullptr: the text serves a menu, a message box or another
// window). The control shows the entry only while `shownWhen` holds (nullptr:
// always) and takes the down colour while `downWhen` holds (nullptr: never).
struct PanelTextKey {
  const wchar_t* section;
  int defaultPage;
  const wchar_t* key;
  const wchar_t* control;
  StateTest downWhen = nullptr;
  StateTest shownWhen = nullptr;
};

// Every key the panel reads, in the order it reads them.
std::span<const PanelTextKey> PanelTextKeys();

// The texts of one language: the global settings and one entry per key of
// PanelTextKeys(), at the same index.
struct LanguageTexts {
  GlobalFont global;
  std::vector<PanelTextEntry> entries = std::vector<PanelTextEntry>(PanelTextKeys().size());

  // The entry of `key`; an empty entry for a key the table does not have.
  const PanelTextEntry& Text(std::wstring_view key) const;
};

// Clears `texts` and refills them from `languageFile` (a missing file leaves
// every text empty). Each value has at most ten items: text, up colour, down
// colour, font name, font size, left, top, width, height, page; more are
// ignored and each is cut to 127 characters. Under OldVersion an entry of a
// paged section moves as the skin's pictures do. Raises ui::EConvertError
// for a number item that is not one; the entries read before it keep their
// new values.
void LoadLanguage(const std::wstring& languageFile, bool oldVersion, LanguageTexts& texts);

}  // namespace panel
