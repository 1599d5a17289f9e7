// Form files carried by a program as its resources (type "FORM"), so that a
// program is one file: kv_embed_resource(<program> TYPE FORM ID <n> FILE
// forms/<program>/<Form>.json).
#pragma once

#include <string>

#include "ui/forms.h"

namespace ui {

// The text of the running program's FORM resource `id`; raises EFormError
// naming `name` when the program carries none.
std::string FormResourceText(int id, const std::string& name);

// Builds `form` from the running program's FORM resource `id`; raises
// EFormError naming `name` when the resource is missing or malformed.
void LoadFormResource(TForm& form, int id, const std::string& name);

}  // namespace ui
