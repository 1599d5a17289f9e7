#include "panel/core/small_forms.h"

#include "panel/core/unbuilt_handlers.h"
#include "ui/form_loader.h"

namespace panel {
namespace {

constexpr const wchar_t* kLedFormNotify[] = {
    L"FormShow",           L"FormDestroy",           L"ButtonCloseClick",     L"ButtonSetColorClick",
    L"RadioButtonClick",   L"RadioButtonOnClick",    L"RadioButtonAllLEDClick", L"RadioButtonLED1Click",
    L"RadioButtonLED2Click", L"TrackBarEffectChange", L"TrackBarBrightnessChange",
};
constexpr const wchar_t* kLedFormMouse[] = {
    L"RadioButtonMouseDown", L"RadioButtonOnMouseDown", L"RadioButtonOffMouseDown",
    L"ShapeMouseDown",       L"SingleColorShapeMouseDown",
};
constexpr const wchar_t* kLedFormClose[] = {L"FormClose"};

}  // namespace

TLEDForm::TLEDForm(ui::TComponent* owner, const std::string& formText) : TForm(owner) {
  RegisterUnbuiltHandlers(*this, {kLedFormNotify, kLedFormMouse, {}, kLedFormClose});
  ui::LoadFormText(*this, formText, "TLEDForm.json", {});
}

TSimpleForm::TSimpleForm(ui::TComponent* owner, const std::string& formText) : TForm(owner) {
  ui::LoadFormText(*this, formText, "TSimpleForm.json", {});
}

TLEDColorForm::TLEDColorForm(ui::TComponent* owner, const std::string& formText) : TForm(owner) {
  ui::LoadFormText(*this, formText, "TLEDColorForm.json", {});
}

}  // namespace panel
