#include "forms_test_support.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/text.h"

namespace panelforms {

TRecordingForm::TRecordingForm(ui::TComponent* owner, std::wstring className, const HandlerNames& handlers)
    : TForm(owner), className_(std::move(className)) {
  for (const std::wstring& name : handlers.notify)
    RegisterHandler(name, ui::TNotifyEvent([this, name](ui::TObject* sender) { Record(name, sender); }));
  for (const std::wstring& name : handlers.mouse) {
    RegisterHandler(name, ui::TMouseEvent([this, name](ui::TObject* sender, ui::TMouseButton, ui::TShiftState, int,
                                                       int) { Record(name, sender); }));
  }
  for (const std::wstring& name : handlers.mouseMove) {
    RegisterHandler(name, ui::TMouseMoveEvent([this, name](ui::TObject* sender, ui::TShiftState, int, int) {
                      Record(name, sender);
                    }));
  }
  for (const std::wstring& name : handlers.close) {
    RegisterHandler(name,
                    ui::TCloseEvent([this, name](ui::TObject* sender, ui::TCloseAction&) { Record(name, sender); }));
  }
}

void TRecordingForm::Record(const std::wstring& handler, ui::TObject* sender) {
  const auto* component = dynamic_cast<ui::TComponent*>(sender);
  calls.push_back(handler + L" " + (component ? component->Name() : L"?"));
}

namespace {

void CollectHandlers(const nlohmann::json& object, std::set<std::wstring>* names) {
  if (object.contains("events")) {
    for (const auto& [event, handler] : object["events"].items()) names->insert(base::Utf8ToWide(handler.get<std::string>()));
  }
  for (const char* children : {"components", "items"}) {
    if (object.contains(children)) {
      for (const auto& child : object[children]) CollectHandlers(child, names);
    }
  }
}

}  // namespace

std::set<std::wstring> HandlersNamedIn(const std::filesystem::path& file) {
  std::set<std::wstring> names;
  CollectHandlers(nlohmann::json::parse(std::ifstream(file)), &names);
  return names;
}

std::set<std::wstring> AllNames(const HandlerNames& handlers) {
  std::set<std::wstring> names;
  for (const auto* kind : {&handlers.notify, &handlers.mouse, &handlers.mouseMove, &handlers.close})
    names.insert(kind->begin(), kind->end());
  return names;
}

std::filesystem::path PanelFormFile(const std::string& name) {
  return std::filesystem::path(KV_SOURCE_DIR) / "forms" / "panel" / name;
}

std::string PanelFormText(const std::string& name) {
  std::ifstream in(PanelFormFile(name));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace panelforms
