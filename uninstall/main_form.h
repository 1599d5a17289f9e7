// The uninstall window: one small form with two labels, a progress bar and
// the Uninstall and Cancel buttons. Uninstall runs the removal on a worker
// thread, warns when the filter driver is still loaded afterwards, starts
// kvsweep for the leftovers and ends the program.
#pragma once

#include <string>
#include <thread>

#include "common/device_id_mgr.h"
#include "common/wizard_text.h"
#include "ui/forms.h"
#include "uninstall/uninstall_sequence.h"

// Sent to the window by the worker thread; wParam is the percentage.
constexpr UINT WM_UNINSTALL_PROGRESS = WM_USER + 32;

class TMainForm : public ui::TForm {
 public:
  // Builds the window from its form file text.
  TMainForm(ui::TComponent* owner, const std::string& formText);
  ~TMainForm() override;
  const wchar_t* ClassName() const override { return L"TMainForm"; }

  const UninstallInputs& Inputs() const { return inputs_; }
  const std::wstring& ResolutionFolder() const { return resolutionFolder_; }
  bool Removing() const { return removing_; }

  void FormShow(ui::TObject* sender);
  void FormClose(ui::TObject* sender, ui::TCloseAction& action);
  void UninstallBitBtnClick(ui::TObject* sender);
  void CancelBitBtnClick(ui::TObject* sender);

 protected:
  void WndProc(ui::TMessage& message) override;

 private:
  // The keys of the language file's [Uninstall] section, in reading order.
  enum TextKey {
    LabelUninstallBtn,
    LabelCancelBtn,
    Label1,
    Label2,
    LabelTitle,
    LabelWarning1,
    kTextKeyCount
  };

  bool ReadDeviceIdGroups();
  std::wstring LanguageFile() const;
  void LoadTexts();
  void ApplyTexts();
  // The worker thread: the removal, the final check, kvsweep, the end.
  void RemovalThread();
  void WarnIfFilterDriverLoaded();
  void Progress(int percent);
  // Ends the program: WM_QUIT to the window.
  void Quit();

  template <class Control>
  Control* Find(const wchar_t* name) {
    return static_cast<Control*>(FindComponent(name));
  }

  UninstallInputs inputs_;
  CDeviceIdMgr usbGroup_;
  CDeviceIdMgr hidGroup_;
  std::wstring version_;
  std::wstring resolutionFolder_;
  std::wstring currentLanguage_;
  LanguageTextEntry texts_[kTextKeyCount];
  HWND window_ = nullptr;
  bool removing_ = false;
  std::thread removalThread_;
};

// The language files' resolution folder for a primary screen of
// `width` x `height` pixels: "1920x1080\", "1366x768\", "960x540\" for at
// least as many pixels as each has, or empty.
std::wstring UninstallResolutionFolder(int width, int height);
