/*
 * Uses one mutex name both to detect a running panel and to announce this one. PanelAlreadyRuns
 * has to be asked before CreateInstanceMutex, since afterwards it would find this process's own
 * mutex.
 */
#include "panel/core/single_instance.h"

#include "platform/session.h"
#include "platform/sync.h"

namespace panel {
namespace {

constexpr const wchar_t* kInstanceMutex = L"{5D0A2E71-8C4F-4B19-A6E3-2F90C7B1D844}";

}  // namespace

bool PanelAlreadyRuns() { return OpenMutexW(SYNCHRONIZE, FALSE, kInstanceMutex) != nullptr; }

void CreateInstanceMutex() { CreateMutexW(nullptr, FALSE, kInstanceMutex); }

void BringRunningPanelForward(const std::wstring& title) {
  const HWND running = FindWindowW(L"TApplication", title.c_str());
  if (!running) return;
  if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
  BringWindowToTop(running);
  SetForegroundWindow(running);
}

}  // namespace panel
