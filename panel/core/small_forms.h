// The panel's small windows besides the About box: the LED dialog and its
// colour dialog, and the simple dialog the program creates but never shows.
// Their controls are all there; the LED dialogs' behaviour comes with the
// lighting.
#pragma once

#include <string>

#include "ui/forms.h"

namespace panel {

class TLEDForm : public ui::TForm {
 public:
  TLEDForm(ui::TComponent* owner, const std::string& formText);
  const wchar_t* ClassName() const override { return L"TLEDForm"; }
};

class TSimpleForm : public ui::TForm {
 public:
  TSimpleForm(ui::TComponent* owner, const std::string& formText);
  const wchar_t* ClassName() const override { return L"TSimpleForm"; }
};

class TLEDColorForm : public ui::TForm {
 public:
  TLEDColorForm(ui::TComponent* owner, const std::string& formText);
  const wchar_t* ClassName() const override { return L"TLEDColorForm"; }
};

}  // namespace panel
