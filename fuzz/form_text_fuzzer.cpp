// The form loader on arbitrary JSON. The form takes the class the text
// names, so the loader gets past the class check to the components.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/text.h"
#include "fuzz/scratch.h"
#include "ui/application.h"
#include "ui/form_loader.h"
#include "ui/forms.h"

namespace {

class TAnyForm : public ui::TForm {
 public:
  TAnyForm(ui::TComponent* owner, std::wstring className) : TForm(owner), className_(std::move(className)) {}
  const wchar_t* ClassName() const override { return className_.c_str(); }

 private:
  std::wstring className_;
};

std::wstring ClassNamed(std::string_view text) {
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_object() && root.contains("class") && root["class"].is_string())
    return base::Utf8ToWide(root["class"].get<std::string>());
  return L"TForm";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static base::ManualClock clock{1000};
  static ui::TApplication app{clock};
  TAnyForm form(&app, ClassNamed(text));
  try {
    ui::LoadFormText(form, text, "fuzz.json", fuzz::ScratchFolder());
  } catch (const ui::EFormError&) {
    // What cannot be used is reported; the components made before stay.
  }
  return 0;
}
