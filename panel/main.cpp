// kvpanel: the control application.
#include "panel/core/app_entry.h"
#include "panel/core/panel_forms.h"
#include "ui/param_str.h"
#include "ui/qt/qt_program.h"

int main() {
  return panel::RunPanelEntry(ui::ParamStrings(), ui::qt::RunQtProgram, panel::CreatePanelForms);
}
