/*
 * Each window fills itself from the form text it is given; neither constructor registers a handler
 * of its own first.
 */
#include "panel/core/small_forms.h"

#include "ui/form_loader.h"

namespace panel {

TSimpleForm::TSimpleForm(ui::TComponent* owner, const std::string& formText) : TForm(owner) {
  ui::LoadFormText(*this, formText, "TSimpleForm.json", {});
}

TLEDColorForm::TLEDColorForm(ui::TComponent* owner, const std::string& formText) : TForm(owner) {
  ui::LoadFormText(*this, formText, "TLEDColorForm.json", {});
}

}  // namespace panel
