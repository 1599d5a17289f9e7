/*
 * Finds the languages on disk, offers them in the Language menu and switches the window between
 * them. Menu items and folderNames_ share one order, so a menu index leads straight to a folder
 * name. Loading replaces only the name and the texts in memory; the window changes when the texts
 * are applied afterwards. A click therefore loads, applies, shows the page again and saves, and a
 * number error while loading puts the previous name and texts back.
 */
#include "panel/look/languages.h"

#include <algorithm>

#include "base/text.h"
#include "common/config_reads.h"
#include "common/trace.h"
#include "panel/look/language_apply.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "ui/application.h"
#include "ui/sysutils.h"

namespace panel {
namespace {

constexpr const wchar_t* kLanguageFileName = L"Language.ini";

// "." and ".." carry the directory attribute too. Unfiltered, "." would pass for a language
// whenever the searched folder itself holds a Language.ini.
bool IsFolder(const WIN32_FIND_DATAW& found) {
  const std::wstring_view name = found.cFileName;
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..";
}

}  // namespace

// Reads no language file: until LoadLanguage runs, the texts are empty entries. Form,
// configuration and window are held by reference and must outlive this object.
Languages::Languages(ui::TForm& form, const PackageConfig& config, LanguageWindow& window,
                     std::wstring resolutionFolder, std::wstring languageName, int osClass)
    : form_(form),
      config_(config),
      window_(window),
      resolutionFolder_(std::move(resolutionFolder)),
      languageName_(std::move(languageName)),
      screenFactor_(ScreenFactor(platform::ScreenDpi(), osClass)) {}

// Paths are joined as plain text, so SourceFolderFullPath has to end in a backslash.
std::wstring Languages::LanguageRoot() const {
  return config_.SourceFolderFullPath + config_.LanguageFolderName + L"\\";
}

std::wstring Languages::PackageConfigFile() const {
  return config_.SourceFolderFullPath + L"AudioConfig.cfg";
}

// Gives nullptr when the component is missing or is no menu item; callers check for that before
// using the menu.
ui::TMenuItem* Languages::Menu() const {
  return dynamic_cast<ui::TMenuItem*>(form_.FindComponent(L"LanguageMenu"));
}

// The subfolders of the language root and resolution folder that hold a
// language file. Without a resolution folder the root also holds the
// screen-size folders; having no file of their own, they are no languages.
std::vector<std::wstring> Languages::LanguageFolders() const {
  const std::wstring folder = LanguageRoot() + resolutionFolder_;
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  // Returning here is right for a missing folder too: no search was opened, so there is no handle
  // to close.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring file = folder + found.cFileName + L"\\" + kLanguageFileName;
    if (IsFolder(found) && GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES)
      names.emplace_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // The search returns names in the file system's order; sorting here fixes the order that both
  // the menu and folderNames_ take.
  std::stable_sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    return base::CompareIgnoreCase(a, b) < 0;
  });
  return names;
}

int Languages::BuildLanguageMenu() {
  TraceEntry(L"TAudioMainForm::BuildLanguageMenu");
  ui::TMenuItem* menu = Menu();
  if (!menu) return 0;
  // Emptied first, so that building again does not append a second set of items behind the first
  // and break the match with folderNames_.
  menu->Clear();
  folderNames_ = LanguageFolders();
  for (const std::wstring& name : folderNames_) {
    auto* item = new ui::TMenuItem(&form_);
    item->SetCaption(ReadConfigText(PackageConfigFile(), L"MultiLanguageFolderMap", name.c_str()));
    // The handler keeps a pointer to this object, which must therefore live as long as the items
    // can be clicked.
    item->OnClick = [this](ui::TObject* sender) {
      if (auto* clicked = dynamic_cast<ui::TMenuItem*>(sender)) LanguageMenuClick(*clicked);
    };
    menu->Add(item);
  }
  CheckLanguageInUse();
  return menu->Count();
}

void Languages::CheckLanguageInUse() {
  ui::TMenuItem* menu = Menu();
  if (!menu || menu->Count() == 0) return;
  for (int i = 0; i < menu->Count(); ++i) menu->Items(i)->SetChecked(false);
  // With the folders English and French, "French" gives index 1; a name that is not in the list
  // gives index 0.
  const auto inUse = std::find(folderNames_.begin(), folderNames_.end(), languageName_);
  menu->Items(inUse == folderNames_.end() ? 0 : static_cast<int>(inUse - folderNames_.begin()))
      ->SetChecked(true);
}

void Languages::LanguageMenuClick(ui::TMenuItem& item) {
  TraceEntry(L"TAudioMainForm::LanguageMenuClick");
  ui::TMenuItem* menu = Menu();
  // An item from elsewhere is refused. This also guarantees that the caption search below ends, at
  // the latest at the clicked item itself.
  if (!menu || item.Parent() != menu) return;
  for (int i = 0; i < menu->Count(); ++i) menu->Items(i)->SetChecked(false);
  item.SetChecked(true);
  // Languages whose captions are equal all lead to the first of them.
  int first = 0;
  while (menu->Items(first)->Caption() != item.Caption()) ++first;
  // Both are copied before loading because LoadLanguage sets the name first and refills the texts
  // in place, so an error halfway leaves a mix of two languages.
  const std::wstring previous = languageName_;
  const LanguageTexts previousTexts = texts_;
  try {
    LoadLanguage(folderNames_.at(first));
  } catch (const ui::EConvertError& error) {
    // The file of the new language is broken: say so and keep the old one.
    ui::Application().ShowException(error);
    languageName_ = previous;
    texts_ = previousTexts;
    // The check mark moved to the clicked item before the load, so it has to be moved back as
    // well.
    CheckLanguageInUse();
    return;
  }
  ApplyLanguageTexts(window_.Display());
  window_.ShowPage(window_.Display().page);
  // Saved last, so a language whose file raised a number error never becomes the stored choice.
  window_.SaveUserChoices(languageName_);
}

void Languages::LoadLanguage(const std::wstring& languageName) {
  TraceEntry(L"TAudioMainForm::LoadLanguage");
  languageName_ = languageName;
  // An empty name adds no folder level: "1366x768\" with "French" reads
  // 1366x768\French\Language.ini, with no name 1366x768\Language.ini.
  const std::wstring file = LanguageRoot() + resolutionFolder_ +
                            (languageName.empty() ? L"" : languageName + L"\\") + kLanguageFileName;
  const bool oldVersion = ReadConfigInt(PackageConfigFile(), L"Version", L"OldVersion") != 0;
  // The panel:: prefix is needed: the member function of the same name would otherwise hide the
  // free one.
  panel::LoadLanguage(file, oldVersion, texts_);
}

void Languages::ApplyLanguageTexts(const DisplayState& state) {
  panel::ApplyLanguageTexts(form_, texts_, state, screenFactor_);
}

void Languages::ShowLabelsOnPage(const DisplayState& state, int page, bool ledSettingsArePage) {
  ShowLanguageLabelsOnPage(form_, texts_, state, page, ledSettingsArePage);
}

void Languages::ApplyText(std::wstring_view key, ui::TControl& control, bool down) const {
  ApplyLanguageText(texts_.Text(key), texts_.global, screenFactor_, control, down);
}

}  // namespace panel
