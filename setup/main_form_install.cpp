// The wizard's buttons and the installation thread: Next starts it, its
// progress moves the bar, its end shows the finish page, Finish restarts
// Windows or starts the control application.
#include "common/trace.h"
#include "platform/power.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/sync.h"
#include "setup/background_form.h"
#include "setup/install_sequence.h"
#include "setup/main_form.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/std_controls.h"

// Takes the wizard from the language page to the end of the program. Next switches to the install
// page and starts a worker thread, which gets the form as an InstallWizard. Its window messages
// arrive in WndProc, which moves the bar and, at the end, has InstallFinished join the thread and
// show the finish page. installing_ is true from just before the thread starts until
// InstallFinished, and FormClose refuses to close in between. Finish requests a restart or starts
// the control application and then, like Cancel, closes the form, which closes the background too.
void TMainForm::ShowInstallMessage(const std::wstring& text) {
  MessageBoxW(window_, text.c_str(), L"Install", MB_OK);
}

void TMainForm::NextBitBtnClick(ui::TObject*) {
  auto* notebook = Find<ui::TNotebook>(L"Notebook");
  // Also keeps the thread from being started twice: after the first start the active page is
  // InstallPage, and assigning to a std::thread that is still joinable would terminate the
  // program.
  if (notebook->ActivePage() != L"Language") return;
  const std::wstring& tip = texts_[AntivirusTip].text;
  // With a tip text, the first click only shows the tip and the second one starts the
  // installation; without one, the first click starts it.
  if (!tip.empty() && !antivirusTipShown_) {
    antivirusTipShown_ = true;
    ui::Application().MessageBox(tip, L"Install", MB_OK);
    return;
  }
  notebook->SetActivePage(L"InstallPage");
  Find<ui::TBitBtn>(L"BackBitBtn")->SetEnabled(false);
  Find<ui::TBitBtn>(L"NextBitBtn")->SetEnabled(false);
  // A running installation is not cancelled half-way: the machine would be
  // left half-installed without the user knowing it.
  Find<ui::TBitBtn>(L"CancelBitBtn")->SetEnabled(false);
  // Set before the thread exists, so that the form already refuses to close when the work begins
  // and a quick finish message is not overwritten.
  installing_ = true;
  installThread_ = std::thread([this] { InstallThreadProc(static_cast<InstallWizard*>(this)); });
}

void TMainForm::BackBitBtnClick(ui::TObject*) {
  auto* notebook = Find<ui::TNotebook>(L"Notebook");
  // The first page has nothing before it; from page 1 the step leads to page 0.
  if (notebook->PageIndex() == 0) return;
  notebook->SetPageIndex(notebook->PageIndex() - 1);
  Find<ui::TBitBtn>(L"BackBitBtn")->SetEnabled(false);
  Find<ui::TBitBtn>(L"NextBitBtn")->SetEnabled(true);
}

void TMainForm::WndProc(ui::TMessage& message) {
  if (message.Msg == WM_INSTALL_PROGRESS) {
    Find<ui::TProgressBar>(L"ProgressBar")->SetPosition(static_cast<int>(message.WParam));
    // Handles waiting messages at once, so the moved bar can be repainted.
    ui::Application().ProcessMessages();
  } else if (message.Msg == WM_INSTALL_FINISHED) {
    InstallFinished();
  }
  TForm::WndProc(message);
}

void TMainForm::InstallFinished() {
  installing_ = false;
  // After the join the worker can no longer change rebootSuggested_, which is a plain bool and is
  // read below without a lock.
  if (installThread_.joinable()) installThread_.join();
  Find<ui::TNotebook>(L"Notebook")->SetActivePage(L"FinishPage");
  auto* reboot = Find<ui::TRadioButton>(L"RebootRadioButton");
  auto* noReboot = Find<ui::TRadioButton>(L"NoRebootRadioButton");
  if (rebootSuggested_) reboot->SetChecked(true);
  // Without the reboot screen the program never restarts Windows.
  if (showRebootScreen_ == 0) {
    // Overrides the suggestion: with rebootSuggested_ true and showRebootScreen_ 0, the reboot
    // button is checked above and unchecked here, so Finish starts the control application.
    reboot->SetChecked(false);
    noReboot->SetChecked(true);
  }
  reboot->SetVisible(showRebootScreen_ == 1);
  noReboot->SetVisible(showRebootScreen_ == 1);
  for (const wchar_t* button : {L"BackBitBtn", L"NextBitBtn", L"CancelBitBtn"})
    Find<ui::TBitBtn>(button)->SetEnabled(false);
  Find<ui::TBitBtn>(L"FinishBitBtn")->SetEnabled(true);
  Find<ui::TBitBtn>(L"NextBitBtn")->SetVisible(false);
  Find<ui::TBitBtn>(L"CancelBitBtn")->SetVisible(false);
}

void TMainForm::FinishBitBtnClick(ui::TObject*) {
  if (Find<ui::TRadioButton>(L"RebootRadioButton")->Checked()) {
    HANDLE token = nullptr;
    // ExitWindowsEx needs the shutdown privilege, which a process token normally holds but has
    // disabled, so it is enabled first.
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
      TOKEN_PRIVILEGES privileges{};
      privileges.PrivilegeCount = 1;
      privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
      LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
      AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
      CloseHandle(token);
    }
    ExitWindowsEx(EWX_REBOOT, 0);
  } else {
    const std::wstring panel = inputs_.config.InstallFolderFullPath + inputs_.config.APPFileName + L".exe";
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // SEE_MASK_NOCLOSEPROCESS returns a process handle that must be closed below;
    // SEE_MASK_FLAG_NO_UI keeps Windows from showing an error box if the start fails.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = panel.c_str();
    info.lpParameters = panel.c_str();
    info.nShow = 0;  // SW_HIDE
    if (ShellExecuteExW(&info) && info.hProcess) CloseHandle(info.hProcess);
  }
  // Posted rather than called directly, so this handler returns before the close goes through
  // FormClose.
  PostMessageW(window_, WM_CLOSE, 0, 0);
}

void TMainForm::CancelBitBtnClick(ui::TObject*) { Close(); }

void TMainForm::FormClose(ui::TObject*, ui::TCloseAction& action) {
  if (installing_) {
    action = ui::TCloseAction::caNone;  // see NextBitBtnClick
    return;
  }
  if (background_) background_->Close();
}
