#include "forms_test_support.h"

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

std::filesystem::path PanelFormFile(const std::string& name) {
  return std::filesystem::path(KV_SOURCE_DIR) / "forms" / "panel" / name;
}

}  // namespace panelforms
