// The panel's languages: the Language menu built from the language folders,
// the texts of the language in use, and switching to another one. The main
// window creates it once it knows the user's choice and the resolution
// folder, and calls it at the steps where texts are loaded and applied.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/package_config.h"
#include "panel/look/display_state.h"
#include "panel/look/language_texts.h"
#include "ui/forms.h"
#include "ui/menus.h"

namespace panel {

// What a language switch asks of the main window.
class LanguageWindow {
 public:
  virtual ~LanguageWindow() = default;
  virtual const DisplayState& Display() const = 0;
  // The page rule for every skinned control and language label.
  virtual void ShowPage(int page) = 0;
  // Stores the language with the skin in use as the user's choice.
  virtual void SaveUserChoices(const std::wstring& languageName) = 0;
};

class Languages {
 public:
  // `form` is the main window: its labels, Bevel2 to Bevel7 and the
  // PopupMenu items LanguageMenu, SkinMenu, ModeMenu and CloseMenu are found
  // by name. `resolutionFolder` is the skin's ("1366x768\" or empty),
  // `languageName` the user's choice (empty for none), `osClass` the
  // window's OS class; the screen's density is read here.
  Languages(ui::TForm& form, const PackageConfig& config, LanguageWindow& window,
            std::wstring resolutionFolder, std::wstring languageName, int osClass);

  // Fills the Language menu with one item per language folder below the
  // language root and resolution folder (a subfolder that holds a
  // Language.ini), in alphabetical order, captioned from
  // [MultiLanguageFolderMap] of the package configuration (empty without a
  // key), and checks the language in use, else the first item. Returns the
  // number of items.
  int BuildLanguageMenu();
  // The Language menu's click handler: checks the item and switches to the
  // language of the first item with its caption; loads, applies, shows the
  // current page and saves the choice. A language file with a bad number is
  // reported in a message box and the language in use stays.
  void LanguageMenuClick(ui::TMenuItem& item);

  // Refills the texts from the language's file (no file: every text is
  // empty). Raises ui::EConvertError for a number item that is not one.
  void LoadLanguage(const std::wstring& languageName);
  // Applies every text to the window as `state` shows it.
  void ApplyLanguageTexts(const DisplayState& state);
  // The page rule for the language labels (the window's page switch).
  void ShowLabelsOnPage(const DisplayState& state, int page, bool ledSettingsArePage);
  // One text on one control, for the features whose labels change colour.
  void ApplyText(std::wstring_view key, ui::TControl& control, bool down) const;

  const std::wstring& LanguageName() const { return languageName_; }
  // The language folder names, one per menu item, in menu order.
  const std::vector<std::wstring>& FolderNames() const { return folderNames_; }
  const LanguageTexts& Texts() const { return texts_; }
  double Factor() const { return screenFactor_; }

 private:
  std::wstring LanguageRoot() const;
  std::wstring PackageConfigFile() const;
  std::vector<std::wstring> LanguageFolders() const;
  void CheckLanguageInUse();
  ui::TMenuItem* Menu() const;

  ui::TForm& form_;
  const PackageConfig& config_;
  LanguageWindow& window_;
  std::wstring resolutionFolder_;
  std::wstring languageName_;
  double screenFactor_;
  LanguageTexts texts_;
  std::vector<std::wstring> folderNames_;
};

}  // namespace panel
