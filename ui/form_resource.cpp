#include "ui/form_resource.h"

#include "base/text.h"
#include "platform/modules.h"
#include "ui/form_loader.h"

namespace ui {

std::string FormResourceText(int id, const std::string& name) {
  const HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(id)), L"FORM");
  const HGLOBAL data = resource ? LoadResource(nullptr, resource) : nullptr;
  const auto* bytes = static_cast<const char*>(data ? LockResource(data) : nullptr);
  if (!bytes) throw EFormError(L"the program carries no form " + base::Utf8ToWide(name));
  return std::string(bytes, SizeofResource(nullptr, resource));
}

void LoadFormResource(TForm& form, int id, const std::string& name) {
  LoadFormText(form, FormResourceText(id, name), name, {});
}

}  // namespace ui
