// Form files: forms/<program>/<FormName>.json (one folder per program, since
// several programs have a TMainForm) declares a form and its components in
// component order:
//   {"class": "TMainForm", "name": "MainForm",
//    "properties": {"Caption": "Setup", "ClientWidth": 430, "Font": {"Name": "Tahoma", "Height": -11}},
//    "events": {"OnShow": "FormShow"},
//    "components": [
//      {"class": "TImage", "name": "LogoImage", "properties": {"Picture": "logo.png", "Tag": 4}},
//      {"class": "TGroupBox", "name": "Group", "components": [ ...controls inside it... ]},
//      {"class": "TNotebook", "name": "Notebook", "pages": [{"caption": "Language", "components": [...]}]},
//      {"class": "TPopupMenu", "name": "PopupMenu", "items": [{"name": "CloseMenu", "properties": {...}}]}]}
// Children follow their parent in the component list. Pictures are named
// relative to the form file's folder. Colours are numbers, "clRed" names or
// "$BBGGRR". Event values name handlers the form's class registered.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "ui/forms.h"
#include "ui/sysutils.h"

namespace ui {

// A form file that cannot be used: "<file>:<line>: <what is wrong>".
class EFormError : public Exception {
 public:
  using Exception::Exception;
};

// Builds `form` from the file; raises EFormError (nothing is half-bound: the
// components made before the fault stay, the form is not shown).
void LoadForm(TForm& form, const std::filesystem::path& file);
// The same from text; `fileName` names it in errors, `pictureFolder` is
// where its pictures are.
void LoadFormText(TForm& form, std::string_view text, const std::string& fileName,
                  const std::filesystem::path& pictureFolder);

// The component `name` of a loaded form, of the kind its class needs;
// raises EFormError when the form file has none of that name and kind.
template <class T>
T& FormComponent(const TForm& form, std::wstring_view name) {
  if (auto* component = dynamic_cast<T*>(form.FindComponent(name))) return *component;
  throw EFormError(std::wstring(form.ClassName()) + L" has no " + std::wstring(name));
}

}  // namespace ui
