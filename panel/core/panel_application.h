// The panel's application object until its windows exist: the hidden
// application window (class "TApplication", titled with the application
// title) and the message loop. The loop ends when the setup or uninstall
// program broadcasts "WM_KVN72xxAPP_EXIT", as the panel's main window will.
#pragma once

#include <string>

#include "platform/session.h"

namespace panel {

// The program file's name without its extension: the title an application
// has before it sets its own.
std::wstring DefaultApplicationTitle(const std::wstring& programPath);

class PanelApplication {
 public:
  explicit PanelApplication(const std::wstring& title);
  ~PanelApplication();
  PanelApplication(const PanelApplication&) = delete;
  PanelApplication& operator=(const PanelApplication&) = delete;

  void SetTitle(const std::wstring& title);
  // Run ends at once when called before it.
  void Terminate();
  void Run();

 private:
  HWND window_ = nullptr;
  bool terminated_ = false;
};

}  // namespace panel
