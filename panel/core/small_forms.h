// The panel's small windows that nothing opens: the LED colour grid and the
// simple dialog. The program creates them with the others; their controls
// are all there.
#pragma once

#include <string>

#include "ui/forms.h"

namespace panel {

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
