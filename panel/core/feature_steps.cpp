#include "panel/core/feature_steps.h"

#include "panel/core/unbuilt_handlers.h"

namespace panel {
namespace {

// The features' handlers of the main window's form file, by kind.
constexpr const wchar_t* kClickHandlers[] = {
    L"EQResetImageClick",           L"D3ResetImageClick",           L"VirtualResetImageClick",
    L"ENCFunctionImageClick",       L"VMFunctionImageClick",        L"VMEffectNoneImageClick",
    L"VMEffect1ImageClick",         L"VMEffect2ImageClick",         L"VMEffect3ImageClick",
    L"VMEffect4ImageClick",         L"PageLEDClick",                L"PageLEDLabelClick",
    L"ColorSingleCheckImageClick",  L"ColorBreatheCheckImageClick", L"ColorRainbowCheckImageClick",
    L"ColorPulsatingCheckImageClick", L"ColorLEDOffCheckImageClick", L"BeeTimerTimer",
    L"BeePlayTimerTimer",           L"BeeCheckBoxClick",            L"ListenToDeviceCheckBoxClick",
};
constexpr const wchar_t* kMouseHandlers[] = {
    L"ENCSliderImageMouseDown",          L"ENCSliderImageMouseUp",
    L"ColorBreatheSliderImageMouseDown", L"ColorBreatheSliderImageMouseUp",
    L"ColorRainbowSliderImageMouseDown", L"ColorRainbowSliderImageMouseUp",
    L"ColorPulsatingSliderImageMouseDown", L"ColorPulsatingSliderImageMouseUp",
    L"OnShapeMouseDown",
};
constexpr const wchar_t* kMouseMoveHandlers[] = {
    L"ENCSliderImageMouseMove",
    L"ColorBreatheSliderImageMouseMove",
    L"ColorRainbowSliderImageMouseMove",
    L"ColorPulsatingSliderImageMouseMove",
};

}  // namespace

// Until their pages are built, these controls do nothing when used.
void FeatureSteps::RegisterHandlers(ui::TForm& form) {
  RegisterUnbuiltHandlers(form, {kClickHandlers, kMouseHandlers, kMouseMoveHandlers, {}});
}

}  // namespace panel
