// Real dialogs: message boxes, file and colour dialogs. Each runs in the
// application's own modal loop so timers and posted work go on meanwhile,
// and automation can see and answer the open one as a user would.
#pragma once

#include <mutex>
#include <vector>

#include "ui/dialogs.h"

class QDialog;

namespace ui::qt {

class QtDialogs : public DialogService {
 public:
  int MessageBox(TForm* owner, const std::wstring& text, const std::wstring& caption, UINT flags) override;
  bool FileDialog(TForm* owner, TFileDialogOptions& options) override;
  bool ColorDialog(TForm* owner, TColor& color) override;
  std::optional<DialogRecord> OpenDialog() const override;
  bool Answer(DialogAnswer answer) override;

 private:
  struct Open {
    QDialog* dialog;
    DialogRecord record;
  };
  int RunModal(QDialog& dialog, DialogRecord record);
  mutable std::mutex mutex_;
  std::vector<Open> open_;  // nested dialogs, innermost last
};

}  // namespace ui::qt
