// The uninstall window in-process on an installed machine: built from its
// form file, shown, and driven through its buttons while the test pumps the
// GUI thread's messages. The window records each progress value the removal
// thread has it show.
#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "tests/uninstall/installed_fixture.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/std_controls.h"
#include "uninstall/main_form.h"

namespace uninstall_test {

inline std::string FormText() {
  std::ifstream in(fs::path(KV_SOURCE_DIR) / "forms/uninstall/TMainForm.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class RecordingForm : public TMainForm {
 public:
  RecordingForm(ui::TComponent* owner, const std::string& formText) : TMainForm(owner, formText) {}
  std::vector<int> progress;
  // Called on the GUI thread with each value, before the bar shows it.
  std::function<void(int)> onProgress;

 protected:
  void WndProc(ui::TMessage& message) override {
    if (message.Msg == WM_UNINSTALL_PROGRESS) {
      progress.push_back(static_cast<int>(message.WParam));
      if (onProgress) onProgress(static_cast<int>(message.WParam));
    }
    TMainForm::WndProc(message);
  }
};

class UninstallFormTest : public InstalledTest {
 protected:
  // A fresh application with the window, as kvremove starts.
  void Open() {
    app_.reset();  // one application at a time
    app_ = std::make_unique<ui::TApplication>(clock_);
    app_->Initialize();
    form_ = app_->CreateForm<RecordingForm>(FormText());
  }
  // Pumps until the program ends; false when it did not.
  bool RunToEnd() {
    for (int i = 0; i < 3000 && !app_->Terminated(); ++i) app_->HandleMessage(10);
    return app_->Terminated();
  }
  // Shows the window and presses Uninstall; true when the program then ended.
  bool Uninstall() {
    form_->Show();
    form_->UninstallBitBtnClick(nullptr);
    return RunToEnd();
  }
  template <class Control>
  Control* Find(const wchar_t* name) {
    return static_cast<Control*>(form_->FindComponent(name));
  }

  base::RealClock clock_;
  std::unique_ptr<ui::TApplication> app_;
  RecordingForm* form_ = nullptr;
};

}  // namespace uninstall_test
