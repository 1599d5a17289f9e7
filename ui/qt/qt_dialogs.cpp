#include "ui/qt/qt_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "ui/application.h"
#include "ui/forms.h"
#include "ui/qt/form_window.h"
#include "ui/qt/qt_convert.h"

namespace ui::qt {
namespace {

QWidget* OwnerWidget(TForm* owner) { return owner ? dynamic_cast<FormWindow*>(owner->Peer()) : nullptr; }

struct ButtonSet {
  UINT type;
  std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
};

const std::vector<ButtonSet>& ButtonSets() {
  static const std::vector<ButtonSet> sets = {
      {MB_OK, {{QMessageBox::Ok, IDOK}}},
      {MB_OKCANCEL, {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}},
      {MB_ABORTRETRYIGNORE,
       {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}}},
      {MB_YESNOCANCEL, {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}}},
      {MB_YESNO, {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}},
      {MB_RETRYCANCEL, {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}},
  };
  return sets;
}

constexpr char kAnsweredFile[] = "kvAnsweredFile";

// Gives the dialog the answer and closes it, as the user's click would.
void Apply(QDialog& dialog, const DialogAnswer& answer) {
  if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
    for (const ButtonSet& set : ButtonSets()) {
      for (const auto& [button, id] : set.buttons) {
        if (id == answer.result && box->button(button)) return box->button(button)->click();
      }
    }
    return box->reject();
  }
  if (!answer.accepted) return dialog.reject();
  // The answered name is the machine's path as given: the host's file
  // dialog would take a Windows path for a name in its own folder.
  if (auto* files = qobject_cast<QFileDialog*>(&dialog)) files->setProperty(kAnsweredFile, ToQString(answer.fileName));
  if (auto* colors = qobject_cast<QColorDialog*>(&dialog)) colors->setCurrentColor(ToQColor(answer.color));
  dialog.accept();
}

}  // namespace

// Shows the dialog and handles the application's messages until it closes.
int QtDialogs::RunModal(QDialog& dialog, DialogRecord record) {
  bool done = false;
  QObject::connect(&dialog, &QDialog::finished, &dialog, [&done] { done = true; });
  dialog.setWindowModality(Qt::ApplicationModal);
  {
    std::lock_guard lock(mutex_);
    open_.push_back({&dialog, std::move(record)});
  }
  dialog.open();
  TApplication& app = Application();
  while (!done && !app.Terminated()) app.HandleMessage();
  std::lock_guard lock(mutex_);
  std::erase_if(open_, [&dialog](const Open& open) { return open.dialog == &dialog; });
  return dialog.result();
}

std::optional<DialogRecord> QtDialogs::OpenDialog() const {
  std::lock_guard lock(mutex_);
  if (open_.empty()) return std::nullopt;
  return open_.back().record;
}

bool QtDialogs::Answer(DialogAnswer answer) {
  QDialog* dialog = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (open_.empty()) return false;
    dialog = open_.back().dialog;
  }
  // On the GUI thread, and only if that dialog is still the open one.
  Application().Post([this, dialog, answer] {
    {
      std::lock_guard lock(mutex_);
      if (open_.empty() || open_.back().dialog != dialog) return;
    }
    Apply(*dialog, answer);
  });
  return true;
}

int QtDialogs::MessageBox(TForm* owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
  QMessageBox box(OwnerWidget(owner));
  box.setWindowTitle(ToQString(caption));
  box.setText(ToQString(text));
  switch (flags & 0xF0) {
    case MB_ICONSTOP:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONWARNING:
      box.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONINFORMATION:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  const ButtonSet* set = &ButtonSets()[0];
  for (const ButtonSet& candidate : ButtonSets()) {
    if (candidate.type == (flags & 0x0F)) set = &candidate;
  }
  QMessageBox::StandardButtons buttons;
  for (const auto& [button, id] : set->buttons) buttons |= button;
  box.setStandardButtons(buttons);
  RunModal(box, {DialogKind::MessageBox, text, caption, flags, L"", 0, owner ? owner->Name() : L"", L"", L""});
  const auto clicked = box.standardButton(box.clickedButton());
  for (const auto& [button, id] : set->buttons) {
    if (button == clicked) return id;
  }
  // Closed with the window's close box: Cancel where there is one, else the only button.
  return set->buttons.size() == 1 ? set->buttons[0].second : IDCANCEL;
}

bool QtDialogs::FileDialog(TForm* owner, TFileDialogOptions& options) {
  QFileDialog dialog(OwnerWidget(owner), ToQString(options.title), ToQString(options.initialDir));
  dialog.setAcceptMode(options.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setDefaultSuffix(ToQString(options.defaultExt));
  QStringList filters;
  const QStringList parts = ToQString(options.filter).split('|');
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (!options.fileName.empty()) dialog.selectFile(ToQString(options.fileName));
  const DialogKind kind = options.save ? DialogKind::SaveFile : DialogKind::OpenFile;
  if (RunModal(dialog, {kind, options.title, L"", 0, options.fileName, 0, owner ? owner->Name() : L"",
                        options.initialDir, options.filter}) != QDialog::Accepted)
    return false;
  if (const QVariant answered = dialog.property(kAnsweredFile); answered.isValid()) {
    options.fileName = answered.toString().toStdWString();
    return true;
  }
  if (dialog.selectedFiles().isEmpty()) return false;
  options.fileName = dialog.selectedFiles().first().toStdWString();
  return true;
}

bool QtDialogs::ColorDialog(TForm* owner, TColor& color) {
  QColorDialog dialog(ToQColor(color), OwnerWidget(owner));
  if (RunModal(dialog, {DialogKind::Color, L"", L"", 0, L"", color, owner ? owner->Name() : L"", L"", L""}) !=
      QDialog::Accepted) {
    return false;
  }
  color = FromQColor(dialog.selectedColor());
  return true;
}

}  // namespace ui::qt
