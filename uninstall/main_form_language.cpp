// The uninstall window's texts: the language file of the current language
// (in the resolution folder of the screen when there is one) and its
// [Uninstall] entries applied to the controls.
#include "platform/files.h"
#include "ui/graphic_controls.h"
#include "ui/std_controls.h"
#include "uninstall/main_form.h"

namespace {

// The [Uninstall] keys, in the order of TMainForm::TextKey.
constexpr const wchar_t* kTextKeys[] = {L"LabelUninstallBtn", L"LabelCancelBtn", L"Label1", L"Label2",
                                        L"LabelTitle",        L"LabelWarning1"};

}  // namespace

std::wstring UninstallResolutionFolder(int width, int height) {
  static constexpr struct {
    long long pixels;
    const wchar_t* folder;
  } kFolders[] = {
      {1920LL * 1080, L"1920x1080\\"}, {1366LL * 768, L"1366x768\\"}, {960LL * 540, L"960x540\\"}};
  const long long pixels = static_cast<long long>(width) * height;
  for (const auto& [least, folder] : kFolders) {
    if (pixels >= least) return folder;
  }
  return L"";
}

std::wstring TMainForm::LanguageFile() const {
  return inputs_.config.SourceFolderFullPath + inputs_.config.LanguageFolderName + L"\\" + resolutionFolder_ +
         currentLanguage_ + L"\\Language.ini";
}

void TMainForm::LoadTexts() {
  const std::wstring file = LanguageFile();
  for (int key = 0; key < kTextKeyCount; ++key)
    texts_[key] = ReadWizardText(file, L"Uninstall", kTextKeys[key]);
}

void TMainForm::ApplyTexts() {
  Find<ui::TBitBtn>(L"UninstallBitBtn")->SetCaption(texts_[LabelUninstallBtn].text);
  Find<ui::TBitBtn>(L"CancelBitBtn")->SetCaption(texts_[LabelCancelBtn].text);
  ApplyWizardLabel(*Find<ui::TLabel>(L"Label1"), texts_[Label1]);
  ApplyWizardLabel(*Find<ui::TLabel>(L"Label2"), texts_[Label2]);
  SetCaption(texts_[LabelTitle].text + L" (V" + version_ + L")");
}
