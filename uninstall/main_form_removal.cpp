// The uninstall window's worker thread: the removal with its progress shown
// by the GUI thread, the check for a filter driver still loaded, kvsweep,
// and the end of the program.
#include "common/filter_device.h"
#include "common/trace.h"
#include "platform/process.h"
#include "platform/session.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "uninstall/kvsweep_start.h"
#include "uninstall/main_form.h"

namespace {

constexpr size_t kMessageBuffer = 260;

}  // namespace

void TMainForm::RemovalThread() {
  UninstallSequence(inputs_, [this](int percent) { Progress(percent); }).Uninstall();
  WarnIfFilterDriverLoaded();
  Execute_kvsweep(platform::ProcessImagePath(),
                  inputs_.config.ProgramFilesFullPath + inputs_.config.InstallFolderName);
  Quit();
}

// The GUI thread sets the bar while the worker waits.
void TMainForm::Progress(int percent) {
  ui::Application().Send(
      [this, percent] { Perform(WM_UNINSTALL_PROGRESS, static_cast<WPARAM>(percent), 0); });
}

// A headset whose device could not be restarted keeps the filter loaded
// until Windows restarts.
void TMainForm::WarnIfFilterDriverLoaded() {
  if (!AnyFilterDeviceActive(usbGroup_)) return;
  TraceFailure(L"The filter driver is still loaded");
  const std::wstring text = texts_[LabelWarning1].text.substr(0, kMessageBuffer - 1);
  MessageBoxW(window_, text.c_str(), L"Uninstall", MB_OK);
}

void TMainForm::Quit() {
  // Without the desktop session the window cannot take messages.
  if (!PostMessageW(window_, WM_QUIT, 0, 0)) ui::Application().Post([] { ui::Application().Terminate(); });
}
