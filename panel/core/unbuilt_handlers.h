// Handlers a form file names for behaviour that is not built yet: each is
// registered under its name, of the kind its event needs, and does nothing,
// so the form loads and its controls exist.
#pragma once

#include <span>

#include "ui/forms.h"

namespace panel {

struct UnbuiltHandlers {
  std::span<const wchar_t* const> notify;     // OnClick, OnChange, OnTimer, OnShow, OnDestroy
  std::span<const wchar_t* const> mouse;      // OnMouseDown, OnMouseUp
  std::span<const wchar_t* const> mouseMove;  // OnMouseMove
  std::span<const wchar_t* const> close;      // OnClose
};

void RegisterUnbuiltHandlers(ui::TForm& form, const UnbuiltHandlers& names);

}  // namespace panel
