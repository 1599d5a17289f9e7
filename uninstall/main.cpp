// kvremove: the uninstall program of the package.
#include "ui/form_resource.h"
#include "ui/qt/qt_program.h"
#include "uninstall/main_form.h"

int main() {
  return ui::qt::RunQtProgram([](ui::TApplication& application) {
    application.CreateForm<TMainForm>(ui::FormResourceText(1, "TMainForm.json"));
  });
}
