// A form class for loading the panel's form files before their real classes
// exist: it registers the handlers it is given and records which of them run,
// with the name of the component that raised them.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ui/forms.h"

namespace panelforms {

struct HandlerNames {
  std::vector<std::wstring> notify;     // (sender)
  std::vector<std::wstring> mouse;      // (sender, button, shift, x, y)
  std::vector<std::wstring> mouseMove;  // (sender, shift, x, y)
  std::vector<std::wstring> close;      // (sender, action)
};

class TRecordingForm : public ui::TForm {
 public:
  TRecordingForm(ui::TComponent* owner, std::wstring className, const HandlerNames& handlers);
  const wchar_t* ClassName() const override { return className_.c_str(); }

  // "<handler> <sender's name>", in the order they ran.
  std::vector<std::wstring> calls;

 private:
  void Record(const std::wstring& handler, ui::TObject* sender);
  std::wstring className_;
};

// Every handler name the form file binds to an event.
std::set<std::wstring> HandlersNamedIn(const std::filesystem::path& file);
// Every name of `handlers`, of whatever kind.
std::set<std::wstring> AllNames(const HandlerNames& handlers);

// The file below the repository's forms/panel/.
std::filesystem::path PanelFormFile(const std::string& name);
// That file's text, as a form class's constructor takes it.
std::string PanelFormText(const std::string& name);

}  // namespace panelforms
