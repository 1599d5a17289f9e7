// The control panel's five forms, carried by kvpanel as FORM resources and
// created in this order; the first becomes the main form.
#pragma once

#include "ui/application.h"

namespace panel {

enum PanelFormResource : int {
  kMainFormResource = 1,
  kAboutFormResource = 2,
  kLedFormResource = 3,
  kSimpleFormResource = 4,
  kLedColorFormResource = 5,
};

void CreatePanelForms(ui::TApplication& application);

}  // namespace panel
