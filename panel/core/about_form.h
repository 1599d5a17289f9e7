// TAboutForm: the product's notice, its logo and its web address, shown
// modally from the main window's About button while a device is active.
#pragma once

#include <string>

#include "ui/forms.h"

namespace panel {

class Languages;
class SkinEngine;

class TAboutForm : public ui::TForm {
 public:
  TAboutForm(ui::TComponent* owner, const std::string& formText);
  const wchar_t* ClassName() const override { return L"TAboutForm"; }

  // Fills the window from the language and skin in use, then shows it modally.
  void Open(const Languages& languages, const SkinEngine& skin);
  // Lets the shell open the web label's text.
  void WebLabelClick(ui::TObject* sender);
};

}  // namespace panel
