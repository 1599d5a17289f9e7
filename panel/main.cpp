// kvpanel: the control application.
#include "panel/core/app_entry.h"
#include "ui/param_str.h"

int main() { return panel::RunPanelEntry(ui::ParamStrings()); }
