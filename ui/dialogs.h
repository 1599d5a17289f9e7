// Every dialog goes through one DialogService: message boxes, open/save file
// dialogs and the colour dialog. The Qt backend shows real ones; tests and
// automation use ScriptedDialogs. A dialog asked for on another thread runs on
// the GUI thread while the asking thread waits for the answer.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/types.h"

// MessageBoxW flags and answers (winuser.h values).
constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_ABORTRETRYIGNORE = 0x02;
constexpr UINT MB_YESNOCANCEL = 0x03;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_RETRYCANCEL = 0x05;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_TOPMOST = 0x40000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// A modal message box owned by the form whose window is `owner` (may be
// null); runs on the GUI thread and blocks the caller until answered.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

namespace ui {

class TForm;

struct TFileDialogOptions {
  bool save = false;
  std::wstring title;
  std::wstring filter;  // "Text|*.txt|All|*.*"
  std::wstring initialDir;
  std::wstring defaultExt;
  std::wstring fileName;  // in: proposed; out: chosen
};

enum class DialogKind { MessageBox, OpenFile, SaveFile, Color };

struct DialogRecord {
  DialogKind kind = DialogKind::MessageBox;
  std::wstring text;  // message, or the file dialog's title
  std::wstring caption;
  UINT flags = 0;
  std::wstring fileName;
  TColor color = 0;
  std::wstring ownerName;
  std::wstring initialDir;  // file dialogs: the folder they open in
  std::wstring filter;      // and the filter they offer
};

struct DialogAnswer {
  int result = IDOK;       // message boxes
  bool accepted = true;    // file and colour dialogs: false is Cancel
  std::wstring fileName;   // file dialogs
  TColor color = clBlack;  // colour dialog
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual int MessageBox(TForm* owner, const std::wstring& text, const std::wstring& caption, UINT flags) = 0;
  // True with options.fileName set when the user chose a file.
  virtual bool FileDialog(TForm* owner, TFileDialogOptions& options) = 0;
  // True with `color` set when the user chose one.
  virtual bool ColorDialog(TForm* owner, TColor& color) = 0;
  // The dialog waiting for the user, if any (the innermost one).
  virtual std::optional<DialogRecord> OpenDialog() const = 0;
  // Any thread: answers it as the user would; false when none is open.
  virtual bool Answer(DialogAnswer answer) = 0;
};

// Answers from a queue; with none queued the dialog stays open, handling
// the GUI thread's messages as a modal dialog does, until Answer is called
// (from any thread).
class ScriptedDialogs : public DialogService {
 public:
  int MessageBox(TForm* owner, const std::wstring& text, const std::wstring& caption, UINT flags) override;
  bool FileDialog(TForm* owner, TFileDialogOptions& options) override;
  bool ColorDialog(TForm* owner, TColor& color) override;

  void Queue(DialogAnswer answer);
  bool Answer(DialogAnswer answer) override;
  std::optional<DialogRecord> OpenDialog() const override;
  // Every dialog shown so far, oldest first.
  std::vector<DialogRecord> Shown() const;

 private:
  DialogAnswer Show(DialogRecord record);
  mutable std::mutex mutex_;
  std::deque<DialogAnswer> queued_;
  std::vector<DialogRecord> shown_;
  std::optional<DialogRecord> open_;
  std::optional<DialogAnswer> answer_;
};

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}
  const wchar_t* ClassName() const override { return L"TOpenDialog"; }
  std::wstring FileName;
  std::wstring Filter;
  std::wstring InitialDir;
  std::wstring DefaultExt;
  std::wstring Title;
  // Shows the dialog; true when a file was chosen (FileName holds it).
  bool Execute();

 protected:
  virtual bool Saving() const { return false; }
};

class TSaveDialog : public TOpenDialog {
 public:
  using TOpenDialog::TOpenDialog;
  const wchar_t* ClassName() const override { return L"TSaveDialog"; }

 protected:
  bool Saving() const override { return true; }
};

class TColorDialog : public TComponent {
 public:
  explicit TColorDialog(TComponent* owner) : TComponent(owner) {}
  const wchar_t* ClassName() const override { return L"TColorDialog"; }
  TColor Color = clBlack;
  bool Execute();
};

}  // namespace ui
