// kvpanel's process entry. A plain start only asks the background service to
// start the panel again in the user's session with the rights setup chose;
// the service's start carries "-servicestart" or "-serviceboot", and only
// such a start runs the panel, once per logon session.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/application.h"

namespace panel {

enum class StartRequest {
  Relay,      // no switch: ask the service for the panel (control code 193)
  BootRelay,  // "-boot", the logon start: the same with code 196
  Panel,      // "-servicestart" or "-serviceboot"
};

// Scans arguments 1… (`params[0]` is the program) in order, writing each to
// the debug output; the first switch decides. Switches match whole and
// case-sensitively.
StartRequest ScanStartSwitches(const std::vector<std::wstring>& params);

// Runs a windowed program: initialises the application, calls `prepare`
// with it, runs the message loop; reports an exception that escapes as the
// application does. ui::qt::RunQtProgram in the program.
using ProgramRunner = std::function<int(const std::function<void(ui::TApplication&)>& prepare)>;

// The whole entry; `params` as ui::ParamStrings gives them. In panel mode
// `runProgram` runs the panel: the single-instance test, then `createForms`.
// Always 0.
int RunPanelEntry(const std::vector<std::wstring>& params, const ProgramRunner& runProgram,
                  const std::function<void(ui::TApplication&)>& createForms);

}  // namespace panel
