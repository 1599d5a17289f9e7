/*
 * Registers an empty handler for each listed name, with one loop per event signature. A name
 * belongs in the list that matches its event, and registration comes before the form text that
 * uses the names is loaded.
 */
#include "panel/core/unbuilt_handlers.h"

namespace panel {

void RegisterUnbuiltHandlers(ui::TForm& form, const UnbuiltHandlers& names) {
  for (const wchar_t* name : names.notify) form.RegisterHandler(name, ui::TNotifyEvent([](ui::TObject*) {}));
  for (const wchar_t* name : names.mouse)
    form.RegisterHandler(name, ui::TMouseEvent([](ui::TObject*, ui::TMouseButton, ui::TShiftState, int, int) {}));
  for (const wchar_t* name : names.mouseMove)
    form.RegisterHandler(name, ui::TMouseMoveEvent([](ui::TObject*, ui::TShiftState, int, int) {}));
  for (const wchar_t* name : names.close)
    form.RegisterHandler(name, ui::TCloseEvent([](ui::TObject*, ui::TCloseAction&) {}));
}

}  // namespace panel
