/*
 * Owns one top-level window and pumps messages until that window is destroyed. The registered exit
 * message makes the window procedure send WM_CLOSE, whose default handling destroys the window,
 * and WM_DESTROY then posts the quit message that ends Run.
 */
#include "panel/core/panel_application.h"

#include "common/trace.h"

namespace panel {
namespace {

UINT exitMessage = 0;

LRESULT ApplicationProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // exitMessage is 0 until the constructor registers it, so the first test keeps WM_NULL from
  // counting as an exit.
  if (message != 0 && message == exitMessage) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_NORMAL, 0, &ignored);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

std::wstring DefaultApplicationTitle(const std::wstring& programPath) {
  // Without a separator, npos + 1 wraps to 0 and the whole string is kept; C:\a\panel.exe ends as
  // panel.
  std::wstring name = programPath.substr(programPath.find_last_of(L"\\/") + 1);
  const size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

PanelApplication::PanelApplication(const std::wstring& title) {
  exitMessage = RegisterWindowMessageW(L"WM_KVN72xxAPP_EXIT");
  window_ = platform::CreateTopLevelWindow(L"TApplication", title.c_str(), ApplicationProcedure);
  if (!window_) TraceFailure(L"Create Application Window FAIL!");
}

PanelApplication::~PanelApplication() {
  if (window_) DestroyWindow(window_);
}

void PanelApplication::SetTitle(const std::wstring& title) {
  if (window_) SetWindowTextW(window_, title.c_str());
}

void PanelApplication::Terminate() { terminated_ = true; }

void PanelApplication::Run() {
  if (terminated_ || !window_) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  window_ = nullptr;  // destroyed by the close that ended the loop
}

}  // namespace panel
