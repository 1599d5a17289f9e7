#include "ui/dialogs.h"

#include <utility>

#include "ui/application.h"
#include "ui/forms.h"

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  ui::TApplication& app = ui::Application();
  ui::TForm* form = nullptr;
  for (ui::TForm* candidate : app.Forms()) {
    if (owner && candidate->Handle() == owner) form = candidate;
  }
  int result = 0;
  app.Send([&] {
    result = app.Dialogs().MessageBox(form, text ? text : L"", caption ? caption : L"Error", type);
  });
  return result;
}

namespace ui {
namespace {

std::wstring OwnerName(const TForm* owner) { return owner ? owner->Name() : L""; }

// As the VCL's common dialogs: owned by the active form, else by the form
// the dialog component sits on.
TForm* DialogOwner(TComponent* component) {
  if (TForm* active = Application().ActiveForm()) return active;
  return dynamic_cast<TForm*>(component->Owner());
}

}  // namespace

DialogAnswer ScriptedDialogs::Show(DialogRecord record) {
  {
    std::lock_guard lock(mutex_);
    shown_.push_back(record);
    if (!queued_.empty()) {
      DialogAnswer answer = queued_.front();
      queued_.pop_front();
      return answer;
    }
    open_ = record;
    answer_.reset();
  }
  TApplication& app = Application();
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (answer_) {
        open_.reset();
        return *std::exchange(answer_, std::nullopt);
      }
    }
    if (app.Terminated()) {
      // The application ended under the open dialog: it is cancelled.
      std::lock_guard lock(mutex_);
      open_.reset();
      DialogAnswer cancelled;
      cancelled.result = IDCANCEL;
      cancelled.accepted = false;
      return cancelled;
    }
    app.HandleMessage();
  }
}

int ScriptedDialogs::MessageBox(TForm* owner, const std::wstring& text, const std::wstring& caption,
                                UINT flags) {
  return Show({DialogKind::MessageBox, text, caption, flags, L"", 0, OwnerName(owner), L"", L""}).result;
}

bool ScriptedDialogs::FileDialog(TForm* owner, TFileDialogOptions& options) {
  const DialogKind kind = options.save ? DialogKind::SaveFile : DialogKind::OpenFile;
  const DialogAnswer answer =
      Show({kind, options.title, L"", 0, options.fileName, 0, OwnerName(owner), options.initialDir, options.filter});
  if (answer.accepted) options.fileName = answer.fileName;
  return answer.accepted;
}

bool ScriptedDialogs::ColorDialog(TForm* owner, TColor& color) {
  const DialogAnswer answer = Show({DialogKind::Color, L"", L"", 0, L"", color, OwnerName(owner), L"", L""});
  if (answer.accepted) color = answer.color;
  return answer.accepted;
}

void ScriptedDialogs::Queue(DialogAnswer answer) {
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(answer));
}

bool ScriptedDialogs::Answer(DialogAnswer answer) {
  {
    std::lock_guard lock(mutex_);
    if (!open_ || answer_) return false;
    answer_ = std::move(answer);
  }
  Application().Post([] {});  // wakes the dialog's loop
  return true;
}

std::optional<DialogRecord> ScriptedDialogs::OpenDialog() const {
  std::lock_guard lock(mutex_);
  return open_;
}

std::vector<DialogRecord> ScriptedDialogs::Shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

bool TOpenDialog::Execute() {
  TFileDialogOptions options{Saving(), Title, Filter, InitialDir, DefaultExt, FileName};
  TForm* owner = DialogOwner(this);
  bool chosen = false;
  Application().Send([&] { chosen = Application().Dialogs().FileDialog(owner, options); });
  if (chosen) FileName = options.fileName;
  return chosen;
}

bool TColorDialog::Execute() {
  TForm* owner = DialogOwner(this);
  TColor color = Color;
  bool chosen = false;
  Application().Send([&] { chosen = Application().Dialogs().ColorDialog(owner, color); });
  if (chosen) Color = color;
  return chosen;
}

}  // namespace ui
