#include "panel/lighting/led_dialog.h"

#include <algorithm>
#include <cmath>

#include "base/clock.h"
#include "panel/lighting/led_colour.h"
#include "platform/sync.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/form_loader.h"
#include "ui/graphic_controls.h"
#include "ui/std_controls.h"

namespace panel {
namespace {

constexpr BYTE kPaletteSize = 7;
constexpr int kOffMode = 1;
constexpr int kSingleColourMode = 2;
constexpr int kModeSwatchTagOffset = 100;
constexpr ui::TColor kChosenOutline = 0xF0CAA6;
// Where a mode's track bar and colour swatch sit beside its button.
constexpr int kTrackBarOffset = 96;
constexpr int kSwatchOffset = 360;
constexpr DWORD kModeSettleMs = 500;

// Machine time spent handling the GUI thread's messages, so the windows
// stay responsive while the device settles.
void WaitHandlingMessages(DWORD milliseconds) {
  const double scale = platform::MachineTimeScale();
  base::ScaledClock clock(scale);
  const uint64_t end = clock.Now() + milliseconds;
  ui::TApplication& app = ui::Application();
  for (uint64_t now = clock.Now(); now < end && !app.Terminated(); now = clock.Now())
    app.HandleMessage(std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil((end - now) * scale))));
}

int TagOf(ui::TObject* sender) {
  const auto* component = dynamic_cast<const ui::TComponent*>(sender);
  return component ? component->Tag() : 0;
}

}  // namespace

TLEDForm::TLEDForm(ui::TComponent* owner, const std::string& formText) : TForm(owner) {
  RegisterHandlers();
  ui::LoadFormText(*this, formText, "TLEDForm.json", {});
  FollowMasterChoice();
}

void TLEDForm::RegisterHandlers() {
  RegisterHandler(L"FormShow", &TLEDForm::FormShow);
  RegisterHandler(L"FormClose", &TLEDForm::FormClose);
  RegisterHandler(L"FormDestroy", &TLEDForm::FormDestroy);
  RegisterHandler(L"ShapeMouseDown", &TLEDForm::ShapeMouseDown);
  RegisterHandler(L"ButtonSetColorClick", &TLEDForm::ButtonSetColorClick);
  RegisterHandler(L"SingleColorShapeMouseDown", &TLEDForm::SingleColorShapeMouseDown);
  RegisterHandler(L"RadioButtonOffMouseDown", &TLEDForm::RadioButtonOffMouseDown);
  RegisterHandler(L"RadioButtonOnMouseDown", &TLEDForm::RadioButtonMouseDown);
  RegisterHandler(L"RadioButtonMouseDown", &TLEDForm::RadioButtonMouseDown);
  // The mode buttons act on the press: a keyboard choice changes nothing.
  RegisterHandler(L"RadioButtonClick", ui::TNotifyEvent([](ui::TObject*) {}));
  RegisterHandler(L"RadioButtonOnClick", ui::TNotifyEvent([](ui::TObject*) {}));
  RegisterHandler(L"TrackBarEffectChange", &TLEDForm::TrackBarEffectChange);
  RegisterHandler(L"TrackBarBrightnessChange", &TLEDForm::TrackBarBrightnessChange);
  RegisterHandler(L"RadioButtonLED1Click", ui::TNotifyEvent([this](ui::TObject*) { ledNumber_ = 1; }));
  RegisterHandler(L"RadioButtonLED2Click", ui::TNotifyEvent([this](ui::TObject*) { ledNumber_ = 2; }));
  RegisterHandler(L"RadioButtonAllLEDClick", ui::TNotifyEvent([this](ui::TObject*) { ledNumber_ = 0; }));
  RegisterHandler(L"ButtonCloseClick", &TLEDForm::ButtonCloseClick);
}

// Each showing starts again at the first palette slot and the off mode; the
// controls keep what the user left.
void TLEDForm::FormShow(ui::TObject*) {
  busy_ = true;
  deviceNumber_ = kLightingDevice;
  OutlineColourSlot(false);
  colourSlot_ = 1;
  OutlineColourSlot(true);
  chosenMode_ = kOffMode;
  commandThread_.Start();
  Calls().PaletteSize(kPaletteSize);
  for (int mode = kSingleColourMode; mode <= kLastMode; ++mode) {
    const ui::TRadioButton* button = ui::FindLastByTag<ui::TRadioButton>(*this, mode);
    if (!button) continue;
    if (auto* bar = ui::FindLastByTag<ui::TTrackBar>(*this, mode); bar && mode >= kFirstSpeedMode)
      bar->SetBounds(button->Left() + kTrackBarOffset, button->Top(), bar->Width(), bar->Height());
    if (auto* swatch = ui::FindLastByTag<ui::TShape>(*this, mode + kModeSwatchTagOffset))
      swatch->SetBounds(button->Left() + kSwatchOffset, button->Top(), swatch->Width(), swatch->Height());
  }
}

void TLEDForm::FormClose(ui::TObject*, ui::TCloseAction&) { busy_ = false; }

// The program ends: no command may reach the device after this.
void TLEDForm::FormDestroy(ui::TObject*) {
  busy_ = false;
  commandThread_.Stop();
}

void TLEDForm::ShapeMouseDown(ui::TObject* sender, ui::TMouseButton, ui::TShiftState, int, int) {
  OutlineColourSlot(false);
  colourSlot_ = TagOf(sender);
  OutlineColourSlot(true);
}

void TLEDForm::ButtonSetColorClick(ui::TObject*) {
  ui::TColor colour = 0;
  if (!ChooseColour(colour)) return;
  if (auto* swatch = ui::FindLastByTag<ui::TShape>(*this, colourSlot_)) swatch->Brush()->SetColor(colour);
  Calls().PaletteColour(ColourLed(), static_cast<BYTE>(colourSlot_), colour);
}

void TLEDForm::SingleColorShapeMouseDown(ui::TObject* sender, ui::TMouseButton, ui::TShiftState, int, int) {
  auto* swatch = dynamic_cast<ui::TShape*>(sender);
  if (!swatch) return;
  const int mode = swatch->Tag() - kModeSwatchTagOffset;
  chosenMode_ = mode;
  ui::TColor colour = 0;
  if (!ChooseColour(colour)) return;
  swatch->Brush()->SetColor(colour);
  Calls().ModeColour(ColourLed(), static_cast<BYTE>(mode), colour);
  commandThread_.Signal();
  if (auto* button = ui::FindLastByTag<ui::TRadioButton>(*this, mode)) button->SetChecked(true);
}

// The master form of the off call asks for speed 1, the slave form for 0.
void TLEDForm::RadioButtonOffMouseDown(ui::TObject*, ui::TMouseButton, ui::TShiftState, int, int) {
  chosenMode_ = kOffMode;
  const bool master = masterChosen_;
  LedCalls(master, static_cast<BYTE>(deviceNumber_.load()))
      .Mode(static_cast<BYTE>(ledNumber_.load()), kOffMode, master ? 1 : 0);
}

// Leaving the off mode, the device gets the new mode and, once it has
// settled, the off mode with speed 0 once more. A press while the window
// waits for that is ignored.
void TLEDForm::RadioButtonMouseDown(ui::TObject* sender, ui::TMouseButton, ui::TShiftState, int, int) {
  if (modeWaitRunning_) return;
  const int mode = TagOf(sender);
  const bool wasOff = chosenMode_ == kOffMode;
  chosenMode_ = mode;
  int speed = 0;
  if (mode >= kFirstSpeedMode)
    if (const auto* bar = ui::FindLastByTag<ui::TTrackBar>(*this, mode)) speed = bar->Position();
  Calls().Mode(static_cast<BYTE>(ledNumber_.load()), static_cast<BYTE>(mode), static_cast<BYTE>(speed));
  modeWaitRunning_ = true;
  WaitHandlingMessages(kModeSettleMs);
  modeWaitRunning_ = false;
  if (wasOff) Calls().Mode(static_cast<BYTE>(ledNumber_.load()), kOffMode, 0);
}

// Only the chosen mode's track bar counts; the others keep their position
// for when their mode is chosen.
void TLEDForm::TrackBarEffectChange(ui::TObject* sender) {
  const auto* bar = dynamic_cast<const ui::TTrackBar*>(sender);
  if (!bar || bar->Tag() != chosenMode_ || bar->Tag() < kFirstSpeedMode || bar->Tag() > kLastMode) return;
  Speed(bar->Tag()) = bar->Position();
  commandThread_.Signal();
}

void TLEDForm::TrackBarBrightnessChange(ui::TObject* sender) {
  if (const auto* bar = dynamic_cast<const ui::TTrackBar*>(sender))
    Calls().Brightness(static_cast<BYTE>(ledNumber_.load()), static_cast<BYTE>(bar->Position()));
}

void TLEDForm::ButtonCloseClick(ui::TObject*) { Close(); }

// The command thread reads the choice as well, so the buttons keep a copy
// of it that both threads may read; they send nothing themselves.
void TLEDForm::FollowMasterChoice() {
  auto& master = ui::FormComponent<ui::TRadioButton>(*this, L"RadioButtonMaster");
  masterChosen_ = master.Checked();
  const ui::TNotifyEvent follow = [this, &master](ui::TObject*) { masterChosen_ = master.Checked(); };
  master.OnClick = follow;
  ui::FormComponent<ui::TRadioButton>(*this, L"RadioButtonSlave").OnClick = follow;
}

LedCalls TLEDForm::Calls() const { return LedCalls(masterChosen_, static_cast<BYTE>(deviceNumber_.load())); }

BYTE TLEDForm::ColourLed() const { return static_cast<BYTE>(ledNumber_ == 0 ? 1 : ledNumber_.load()); }

void TLEDForm::SendChosenMode() {
  const int mode = chosenMode_;
  const int speed = mode >= kFirstSpeedMode && mode <= kLastMode ? Speed(mode).load() : 0;
  Calls().Mode(static_cast<BYTE>(ledNumber_.load()), static_cast<BYTE>(mode), static_cast<BYTE>(speed));
}

void TLEDForm::OutlineColourSlot(bool chosen) {
  auto* swatch = ui::FindLastByTag<ui::TShape>(*this, colourSlot_);
  if (!swatch) return;
  swatch->Pen()->SetColor(chosen ? kChosenOutline : ui::clBlack);
  swatch->Pen()->SetWidth(chosen ? 2 : 1);
}

bool TLEDForm::ChooseColour(ui::TColor& colour) {
  auto& dialog = ui::FormComponent<ui::TColorDialog>(*this, L"ColorDialog");
  if (!dialog.Execute()) return false;
  colour = dialog.Color;
  return true;
}

}  // namespace panel
