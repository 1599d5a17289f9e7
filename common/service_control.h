// Starting, stopping and signalling a service, the one way all three
// programs drive the background service.
//
//   control code 0   start; 0 when running (or already so)
//   control code 1   stop; 0 when stopped (or already so)
//   any other code   sent to the service; 0 whether it was taken or not
//
// Results: 0 success or nothing to do; 1 the service control manager cannot
// be opened; 2 the service cannot be opened; 3 its status cannot be queried;
// 4 the stop request failed; 5 not stopped in time; 6 the start request
// failed; 7 not running in time. A start or stop polls the status 30 times,
// 300 ms of machine time apart, so it gives up about 9 s after its request.
// A service found already starting (stopping) is not asked again: its
// state is awaited as after a request.
#pragma once

#include <string>

#include "platform/win_types.h"

// The background service the three programs drive; its program file is
// "<name>.exe" in the native system folder.
inline constexpr wchar_t kBackgroundServiceName[] = L"Tunehost";

// The user-defined control codes the service knows.
inline constexpr DWORD kSetupNoticeCode = 128;          // from the setup and uninstall programs
inline constexpr DWORD kStartPanelCode = 0xC1;          // 193: runs "AdminPrivilegeExecution_C1"
inline constexpr DWORD kStartPanelAtLogonCode = 0xC4;   // 196: runs "AdminPrivilegeExecutionOnBoot_C4"

// The setup and uninstall programs ask for all access; the control
// application only connects to the manager and, for user codes (128 and
// above), opens the service with the rights to query and signal it, which
// need no administrator.
enum class ServiceCaller { SetupProgram, ControlApplication };

int ControlTheService(const std::wstring& serviceName, DWORD controlCode, ServiceCaller caller);
