#include "panel/core/app_entry.h"

#include "common/service_control.h"
#include "common/trace.h"
#include "panel/core/panel_application.h"
#include "panel/core/single_instance.h"
#include "platform/debug_output.h"

namespace panel {
namespace {

constexpr const wchar_t* kServiceName = L"Tunehost";
constexpr unsigned kRelayCode = 193;      // 0xC1: run "AdminPrivilegeExecution_C1"
constexpr unsigned kBootRelayCode = 196;  // 0xC4: run "AdminPrivilegeExecutionOnBoot_C4"

void TraceParams(const std::vector<std::wstring>& params) {
  for (size_t i = 0; i < params.size(); ++i)
    Trace(L"ParamStr(%d) = %s\n", static_cast<int>(i), params[i].c_str());
}

void AskServiceForPanel(const wchar_t* traceLine, unsigned code) {
  TraceText(traceLine);
  const int result = ControlTheService(kServiceName, code, ServiceCaller::ControlApplication);
  Trace(L"ControlTheService ret = %d\n", result);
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

int RunPanelEntry(const std::vector<std::wstring>& params) {
  TraceParams(params);
  switch (ScanStartSwitches(params)) {
    case StartRequest::BootRelay:
      AskServiceForPanel(L"===== Service Control Execution -boot =====\n", kBootRelayCode);
      return 0;
    case StartRequest::Relay:
      AskServiceForPanel(L"===== Service Control Execution no service =====\n", kRelayCode);
      return 0;
    case StartRequest::Panel:
      break;
  }
  PanelApplication application(DefaultApplicationTitle(params[0]));
  if (PanelAlreadyRuns()) {
    // Hide this process's own application window from the search, then
    // bring the running panel forward and end without showing anything.
    application.SetTitle(L"");
    BringRunningPanelForward(DefaultApplicationTitle(params[0]));
    application.Terminate();
  } else {
    CreateInstanceMutex();
  }
  application.Run();
  return 0;
}

}  // namespace panel
