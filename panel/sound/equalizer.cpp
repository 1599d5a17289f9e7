// The equalizer page: its buttons, the presets in the configuration image,
// and the sliders on the page.
#include "panel/sound/equalizer.h"

#include <algorithm>
#include <cwchar>

namespace panel {
namespace {

constexpr const wchar_t* kPresetButtons[] = {L"EQS1Image", L"EQS2Image", L"EQS3Image", L"EQS4Image"};
constexpr wchar_t kEnableButton[] = L"EQEQENImage";

}  // namespace

Equalizer::Equalizer(SoundWindow& window, const SoundSettings& settings, ConfigImage& image)
    : window_(window), settings_(settings), image_(image) {}

EqTravel Equalizer::Travel() const {
  const SliderTravel& travel = window_.Skin().numbers.eqSlider;
  return {travel.top, travel.travel};
}

int Equalizer::ClampToTravel(int top) const {
  const EqTravel travel = Travel();
  return std::clamp(top, travel.top, travel.top + std::max(travel.length, 0));
}

void Equalizer::InitEqDefaults() {
  image_ = DefaultConfigImage();
  record_ = EqRecord{};
  for (int preset = 1; preset <= 4; ++preset) PackEqBlock(EqPresetOffset(preset), record_, image_);
  enable_ = false;
}

void Equalizer::ToggleEnable() {
  enable_ = !enable_;
  ShowEnableButton();
  StoreEqPreset(preset_ - 1);
  SetEQOnOff(enable_);
}

void Equalizer::SelectPreset(int preset) {
  preset_ = preset;
  window_.Shown().eqPreset = preset;
  for (const wchar_t* button : kPresetButtons) window_.ShowSwitch(button);
  window_.ShowPresetName();
  LoadEqPreset(preset_);
  ShowEqPreset(preset_ - 1);
  SetEQOnOff(enable_);
}

void Equalizer::StoreEqPreset(int slot) {
  record_.lastPreset = slot == 3;
  PackEqBlock(EqPresetOffset(slot + 1), record_, image_);
}

// A code outside the sliders' range (an edited profile's) shows at the
// nearer end of the travel.
void Equalizer::ShowEqPreset(int slot) {
  record_ = UnpackEqBlock(EqPresetOffset(slot + 1), image_);
  const EqTravel travel = Travel();
  for (int band = 0; band < kEqBands; ++band) {
    const int offset = std::clamp(EqSliderOffset(record_.band[band], travel), 0, std::max(travel.length, 0));
    MoveSlider(band, travel.top + offset);
    if (ui::TLabel* label = window_.FindLabelByTag(kEqFirstSliderTag + band)) {
      wchar_t text[8];
      std::swprintf(text, std::size(text), L"%x", record_.band[band]);
      label->SetCaption(text);
    }
  }
  // Every drag step comes here: the button's picture is loaded again only
  // when what it shows changes.
  if (window_.DeviceActive() && window_.Shown().eqOn != enable_) ShowEnableButton();
}

// The slider at `top`, and the filled bar below it reaching its bottom.
void Equalizer::MoveSlider(int band, int top) {
  ui::TImage* slider = Slider(band);
  if (!slider) return;
  slider->SetTop(top);
  if (ui::TImage* filled = window_.FindImageByTag(kEqFirstBarDownTag + band)) {
    filled->SetAutoSize(false);
    filled->SetHeight(top + slider->Height() - filled->Top());
  }
}

void Equalizer::ShowEnableButton() {
  window_.Shown().eqOn = enable_;
  window_.ShowSwitch(kEnableButton);
}

void Equalizer::ShowOff() {
  window_.Shown().eqOn = false;
  window_.ShowSwitch(kEnableButton);
}

void Equalizer::PressSlider(int band, int cursorY) {
  if (const ui::TImage* slider = Slider(band)) grab_.Take(kEqFirstSliderTag + band, *slider, cursorY);
}

void Equalizer::DragTo(int cursorY) {
  if (grab_.Held()) SliderMoved(grab_.Tag() - kEqFirstSliderTag, ClampToTravel(grab_.TopFor(cursorY)));
}

void Equalizer::JumpTo(int band, int cursorY) {
  const ui::TImage* slider = Slider(band);
  if (!slider) return;
  SliderMoved(band, ClampToTravel(cursorY - slider->Height() / 2));
}

void Equalizer::SliderMoved(int band, int top) {
  MoveSlider(band, top);
  WriteEqBand(kEqFirstSliderTag + band, window_.DeviceSync());
  StoreEqPreset(preset_ - 1);
  ShowEqPreset(preset_ - 1);
}

}  // namespace panel
