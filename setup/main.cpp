// kvinstall: the setup program. The background window is its main form (the
// program ends when it closes) and shows the wizard; both forms, and every
// file the installation writes, travel inside the program as resources.
#include "setup/background_form.h"
#include "setup/main_form.h"
#include "ui/form_resource.h"
#include "ui/qt/qt_program.h"

namespace {

constexpr int kBackgroundFormResource = 1;
constexpr int kWizardFormResource = 2;

}  // namespace

int main() {
  return ui::qt::RunQtProgram([](ui::TApplication& application) {
    auto* background = application.CreateForm<TBackgroundForm>(
        ui::FormResourceText(kBackgroundFormResource, "TBackgroundForm.json"));
    auto* wizard = application.CreateForm<TMainForm>(
        ui::FormResourceText(kWizardFormResource, "TMainForm.json"), background);
    background->SetWizard(wizard);
  });
}
