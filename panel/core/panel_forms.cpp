/*
 * Builds each window from the form text held in its own numbered resource. The class, resource
 * number and file name in one call belong together, so a further form needs all three and a number
 * in PanelFormResource.
 */
#include "panel/core/panel_forms.h"

#include "panel/core/about_form.h"
#include "panel/core/main_form.h"
#include "panel/core/small_forms.h"
#include "panel/lighting/led_dialog.h"
#include "ui/form_resource.h"

namespace panel {

void CreatePanelForms(ui::TApplication& application) {
  application.CreateForm<TAudioMainForm>(ui::FormResourceText(kMainFormResource, "TAudioMainForm.json"));
  application.CreateForm<TAboutForm>(ui::FormResourceText(kAboutFormResource, "TAboutForm.json"));
  application.CreateForm<TLEDForm>(ui::FormResourceText(kLedFormResource, "TLEDForm.json"));
  application.CreateForm<TSimpleForm>(ui::FormResourceText(kSimpleFormResource, "TSimpleForm.json"));
  application.CreateForm<TLEDColorForm>(ui::FormResourceText(kLedColorFormResource, "TLEDColorForm.json"));
}

}  // namespace panel
