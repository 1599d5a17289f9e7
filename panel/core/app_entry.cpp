#include "panel/core/app_entry.h"

#include "common/app_messages.h"
#include "common/service_control.h"
#include "common/trace.h"
#include "panel/core/single_instance.h"
#include "platform/debug_output.h"
#include "ui/application.h"
#include "ui/sysutils.h"

namespace panel {
namespace {

void TraceParams(const std::vector<std::wstring>& params) {
  for (size_t i = 0; i < params.size(); ++i)
    Trace(L"ParamStr(%d) = %s\n", static_cast<int>(i), params[i].c_str());
}

void AskServiceForPanel(const wchar_t* traceLine, DWORD code) {
  TraceText(traceLine);
  const int result = ControlTheService(kBackgroundServiceName, code, ServiceCaller::ControlApplication);
  Trace(L"ControlTheService ret = %d\n", result);
}

// One panel per logon session; a second start brings the first forward
// (found by its application window, still titled with the default title)
// and ends without showing anything.
void KeepSingleInstance(ui::TApplication& application) {
  if (!PanelAlreadyRuns()) {
    CreateInstanceMutex();
    return;
  }
  const std::wstring defaultTitle = application.Title();
  application.SetTitle(L"");  // so that the search cannot find this process
  BringRunningPanelForward(defaultTitle);
  application.SetShowMainForm(false);
  application.Terminate();
}

// Until the main window exists, the application window answers the setup and
// uninstall programs' request to close.
void EndOnExitMessage(ui::TApplication& application) {
  const UINT exitMessage = RegisterWindowMessageW(kControlAppExitMessage);
  application.HookMainWindow([&application, exitMessage](ui::TMessage& message) {
    if (exitMessage == 0 || message.Msg != exitMessage) return false;
    application.Terminate();
    return true;
  });
}

}  // namespace

StartRequest ScanStartSwitches(const std::vector<std::wstring>& params) {
  for (size_t i = 1; i < params.size(); ++i) {
    const std::wstring& param = params[i];
    OutputDebugStringW(param.c_str());
    if (param.empty()) continue;
    if (param == L"-boot") return StartRequest::BootRelay;
    if (param == L"-servicestart" || param == L"-serviceboot") return StartRequest::Panel;
  }
  return StartRequest::Relay;
}

int RunPanelEntry(const std::vector<std::wstring>& params, const ProgramRunner& runProgram,
                  const std::function<void(ui::TApplication&)>& createForms) {
  TraceParams(params);
  switch (ScanStartSwitches(params)) {
    case StartRequest::BootRelay:
      AskServiceForPanel(L"===== Service Control Execution -boot =====\n", kStartPanelAtLogonCode);
      return 0;
    case StartRequest::Relay:
      AskServiceForPanel(L"===== Service Control Execution no service =====\n", kStartPanelCode);
      return 0;
    case StartRequest::Panel:
      break;
  }
  runProgram([&createForms](ui::TApplication& application) {
    EndOnExitMessage(application);  // before any message is handled, so no request is missed
    KeepSingleInstance(application);
    createForms(application);
  });
  return 0;
}

}  // namespace panel
