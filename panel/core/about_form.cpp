/*
 * Fills the about window's caption, labels and logo from the current language and skin before
 * showing it modally, and on a click hands the web label's text to the shell.
 */
#include "panel/core/about_form.h"

#include "panel/look/languages.h"
#include "panel/look/skin_apply.h"
#include "panel/look/skin_engine.h"
#include "platform/session.h"
#include "platform/shell.h"
#include "ui/form_loader.h"
#include "ui/graphic_controls.h"

namespace panel {
namespace {

// The longest address passed to the shell, in characters; longer label text is cut off.
constexpr size_t kWebTextChars = 255;

}  // namespace

TAboutForm::TAboutForm(ui::TComponent* owner, const std::string& formText) : TForm(owner) {
  RegisterHandler(L"WebLabelClick", &TAboutForm::WebLabelClick);
  ui::LoadFormText(*this, formText, "TAboutForm.json", {});
}

void TAboutForm::Open(const Languages& languages, const SkinEngine& skin) {
  SetCaption(languages.Texts().Text(L"LabelMenu3").text);
  languages.ApplyText(L"LabelAbout", ui::FormComponent<ui::TLabel>(*this, L"AboutLabel"), false);
  ApplySkinImage(skin.Settings().Entry(L"About", L"LogoImage"), ui::FormComponent<ui::TImage>(*this, L"LOGOKVImage"),
                 skin.Folders());
  languages.ApplyText(L"LabelWeb", ui::FormComponent<ui::TLabel>(*this, L"WebLabel"), false);
  ShowModal();
}

// An address that is neither a page nor a file fails in the shell; nothing
// is reported.
void TAboutForm::WebLabelClick(ui::TObject*) {
  // The address comes from the label as shown, so it follows the language in use. It needs its own
  // variable because info.lpFile only points into it and must stay valid until ShellExecuteExW
  // returns.
  const std::wstring address = ui::FormComponent<ui::TLabel>(*this, L"WebLabel").Caption().substr(0, kWebTextChars);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.lpVerb = L"open";
  info.lpFile = address.c_str();
  info.nShow = SW_SHOW;
  ShellExecuteExW(&info);
}

}  // namespace panel
