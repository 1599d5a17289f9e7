// The wizard's languages: the lists of language folders, and the texts of
// the chosen one applied to the controls.
#include "common/folder_tree.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "setup/main_form.h"
#include "ui/graphic_controls.h"
#include "ui/std_controls.h"

namespace {

// The [Setup] keys, in the order of TMainForm::TextKey.
constexpr const wchar_t* kTextKeys[] = {
    L"LabelBackBtn",          L"LabelNextBtn",  L"LabelFinishBtn", L"LabelCancelBtn", L"LabelSelectLang",
    L"LabelVersion",          L"LabelAudioExt", L"LabelInstall",   L"LabelReboot",    L"LabelRebootRadioBtn",
    L"LabelNoRebootRadioBtn", L"LabelTitle",    L"LabelWarning1",  L"LabelWarning2",  L"LabelWarning3",
    L"LabelWarning4",         L"AntivirusTip",  L"KB3033929Tip",
};

}  // namespace

// Nothing is inserted between resolutionFolder_ and the language, so a resolution folder has to
// bring its own trailing backslash. With it empty, the language English gives the path
// English\Language.ini below the language folder.
std::wstring TMainForm::LanguageFile(const std::wstring& language) const {
  return inputs_.config.SourceFolderFullPath + inputs_.config.LanguageFolderName + L"\\" + resolutionFolder_ +
         language + L"\\Language.ini";
}

// Fills two lists in step: ComboBox shows the display names, and OriginalComboBox holds the folder
// name at the same index. ComboBoxChange relies on that pairing to turn a selection back into a
// folder.
void TMainForm::FillLanguageLists() {
  auto* names = Find<ui::TComboBox>(L"ComboBox");
  auto* folders = Find<ui::TComboBox>(L"OriginalComboBox");
  names->ClearItems();
  folders->ClearItems();
  names->SetItemIndex(-1);
  const std::wstring root = inputs_.config.SourceFolderFullPath + inputs_.config.LanguageFolderName + L"\\" +
                            (multiDisplaySetting_ == 1 ? resolutionFolder_ : L"");
  std::vector<std::wstring> folderNames;
  std::vector<std::wstring> displayNames;
  int selected = -1;
  for (const std::wstring& folder : SubfolderNames(root)) {
    WCHAR display[32] = L"";
    GetPrivateProfileStringW(L"MultiLanguageFolderMap", folder.c_str(), L"", display, 32,
                             SetupConfig().c_str());
    // Only folders that the setup configuration maps to a display name are offered; any other
    // subfolder is skipped in both lists.
    if (!*display) continue;
    // The size before the push is the index this folder is about to get. With folders A, B and C,
    // where A has no display name and C is current, C is found at size 1 and selected is 1.
    if (folder == currentLanguage_ && selected < 0) selected = static_cast<int>(folderNames.size());
    folderNames.push_back(folder);
    displayNames.push_back(display);
  }
  folders->SetItems(folderNames);
  names->SetItems(displayNames);
  // If the current language is not listed, the first entry is selected; with no entries the index
  // stays -1, meaning no selection.
  if (selected < 0 && !displayNames.empty()) selected = 0;
  names->SetItemIndex(selected);
  folders->SetItemIndex(selected);
}

void TMainForm::LoadTexts(const std::wstring& language) {
  const std::wstring file = LanguageFile(language);
  // The enum value indexes both arrays, so a new key must be put at the same position in TextKey
  // and in kTextKeys.
  for (int key = 0; key < kTextKeyCount; ++key) texts_[key] = ReadWizardText(file, L"Setup", kTextKeys[key]);
  // The installation thread sees only inputs_, so the two warnings it may need are copied there.
  inputs_.labelWarning1 = texts_[LabelWarning1].text;
  inputs_.labelWarning2 = texts_[LabelWarning2].text;
  SetTitleCaption();
}

void TMainForm::SetTitleCaption() { SetCaption(texts_[LabelTitle].text + L" (V" + setupVersion_ + L")"); }

// Buttons take only the text of an entry, whereas labels get the whole entry through
// ApplyWizardLabel. Each control named here must exist in the form, because the result of Find is
// used unchecked.
void TMainForm::ApplyTexts() {
  const std::pair<const wchar_t*, TextKey> captions[] = {
      {L"BackBitBtn", LabelBackBtn},
      {L"NextBitBtn", LabelNextBtn},
      {L"FinishBitBtn", LabelFinishBtn},
      {L"CancelBitBtn", LabelCancelBtn},
      {L"RebootRadioButton", LabelRebootRadioBtn},
      {L"NoRebootRadioButton", LabelNoRebootRadioBtn},
  };
  for (const auto& [control, key] : captions) Find<ui::TStdControl>(control)->SetCaption(texts_[key].text);
  const std::pair<const wchar_t*, TextKey> labels[] = {
      {L"SelectLangLabel", LabelSelectLang}, {L"VersionLabel", LabelVersion},
      {L"AudioExtLabel", LabelAudioExt},     {L"InstallLabel", LabelInstall},
      {L"RebootLabel", LabelReboot},
  };
  for (const auto& [label, key] : labels) ApplyWizardLabel(*Find<ui::TLabel>(label), texts_[key]);
  SetTitleCaption();
}

void TMainForm::ComboBoxChange(ui::TObject*) {
  const int index = Find<ui::TComboBox>(L"ComboBox")->ItemIndex();
  const auto& folders = Find<ui::TComboBox>(L"OriginalComboBox")->Items();
  // Covers an index of -1, which means nothing is selected.
  if (index < 0 || index >= static_cast<int>(folders.size())) return;
  currentLanguage_ = folders[index];
  LoadTexts(currentLanguage_);
  ApplyTexts();
  // FormShow reads this value at the next start, so the choice is kept for the user.
  WritePrivateProfileStringW(L"Language", L"DefaultLanguage", currentLanguage_.c_str(),
                             PerUserConfig().c_str());
}
