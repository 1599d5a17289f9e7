// The main window's mouse: dragging the borderless window, the buttons of
// its frame, the page tabs, the LED push button, and every other tag handed
// to the feature that owns it.
#include <array>

#include "panel/core/about_form.h"
#include "panel/core/direct_device.h"
#include "panel/core/main_form.h"
#include "panel/core/page_tabs.h"
#include "panel/lighting/led_dialog.h"
#include "platform/devices.h"
#include "platform/session.h"
#include "platform/sync.h"
#include "ui/dialogs.h"
#include "ui/application.h"

namespace panel {
namespace {

// The buttons whose Down picture shows while the mouse is held on them, by
// tag; the action follows on release.
struct PushButton {
  const wchar_t* section;
  const wchar_t* control;
};
constexpr std::array<PushButton, 7> kPushButtons = {{
    {L"Main", L"CloseImage"},
    {L"Main", L"MinimizeImage"},
    {L"Main", L"Menu1Image"},
    {L"Main", L"Menu2Image"},
    {L"Main", L"Menu3Image"},
    {L"EQ", L"EQResetImage"},
    {L"3D", L"D3ResetImage"},
}};
constexpr int kSaveTag = 2;
constexpr int kLoadTag = 3;
constexpr int kAboutTag = 4;
constexpr int kSynchronizationTag = 28;
constexpr int kLedButtonTag = 51;
constexpr int kFirstSpeakerTag = 39;
constexpr int kLastSpeakerTag = 46;
constexpr WPARAM kSysCommandDragMove = 0xF012;

int TagOf(ui::TObject* sender) {
  auto* component = dynamic_cast<ui::TComponent*>(sender);
  return component ? component->Tag() : -1;
}

bool IsPushButton(int tag) { return tag >= 0 && tag < static_cast<int>(kPushButtons.size()); }

}  // namespace

ui::TImage* TAudioMainForm::FindImageByTag(int tag) const { return ui::FindLastByTag<ui::TImage>(*this, tag); }
ui::TLabel* TAudioMainForm::FindLabelByTag(int tag) const { return ui::FindLastByTag<ui::TLabel>(*this, tag); }

// Without a device only the frame's buttons act, and the controls that test
// the device themselves: the 3D link modes, the hidden synchronisation
// button, the first equalizer slider and the virtual 7.1 turns.
bool TAudioMainForm::NeedsActiveDevice(int tag) const {
  switch (tag) {
    case 14:
    case 15:
    case kSynchronizationTag:
    case 29:
    case 49:
    case 50:
      return false;
    default:
      return tag > 1;
  }
}

void TAudioMainForm::WarnNoDevice() {
  ui::Application().MessageBox(languages_->Texts().Text(L"LabelWarning").text, config_.InstallAppTitle,
                               MB_OK | MB_ICONWARNING);
}

void TAudioMainForm::WarnFeatureUnavailable() {
  ui::Application().MessageBox(languages_->Texts().Text(L"LabelWarning1").text, config_.InstallAppTitle,
                               MB_OK | MB_ICONWARNING);
}

void TAudioMainForm::FormMouseDown(ui::TObject*, ui::TMouseButton button, ui::TShiftState, int, int) {
  if (button != ui::TMouseButton::mbLeft || LedDialogOpen()) return;
  ReleaseCapture();
  Perform(ui::WM_SYSCOMMAND, kSysCommandDragMove, 0);
  ui::Application().ProcessMessages();
}

void TAudioMainForm::OnImageMouseDown(ui::TObject* sender, ui::TMouseButton, ui::TShiftState, int, int) {
  const int tag = TagOf(sender);
  // The About button without a device does nothing, and says nothing.
  if (NeedsActiveDevice(tag) && !state_.deviceActive && tag != kAboutTag) {
    WarnNoDevice();
    return;
  }
  if (IsPushButton(tag)) {
    ShowButtonPicture(tag, true);
  } else if (tag == kSynchronizationTag) {
    // shown hidden, and without an action: DeviceSync stays as it is
  } else if (tag == kLedButtonTag) {
    state_.ledOn = !state_.ledOn;
    WriteLedButton(true);
  } else if (const PageTab* tab = FindPageTab(tag)) {
    SelectTab(tab->tab);
    SwitchPage(tag);
  } else {
    features_.MouseDown(tag);
  }
}

void TAudioMainForm::OnImageMouseUp(ui::TObject* sender, ui::TMouseButton, ui::TShiftState, int, int) {
  const int tag = TagOf(sender);
  if (IsPushButton(tag)) {
    ShowButtonPicture(tag, false);
    if (tag == kSaveTag) features_.OpenProfileSaveDialog();
    if (tag == kLoadTag) features_.OpenProfileLoadDialog();
    if (tag == kAboutTag && state_.deviceActive) ShowAboutWindow();
  } else if (tag >= kFirstSpeakerTag && tag <= kLastSpeakerTag) {
    timer_->SetEnabled(true);
  } else if (tag == kLedButtonTag) {
    state_.ledOn = !state_.ledOn;
    WriteLedButton(false);
  } else if (FindPageTab(tag)) {
    // A tab whose page did not come (the LED settings in their dialog)
    // gives the selection back to the page shown.
    ShowTabs(state_.page);
  } else {
    features_.MouseUp(tag);
  }
}

// A label acts as the picture with its tag.
void TAudioMainForm::OnLabelMouseDown(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x,
                                      int y) {
  if (ui::TImage* image = FindImageByTag(TagOf(sender))) OnImageMouseDown(image, button, shift, x, y);
}

void TAudioMainForm::OnLabelMouseUp(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x,
                                    int y) {
  if (ui::TImage* image = FindImageByTag(TagOf(sender))) OnImageMouseUp(image, button, shift, x, y);
}

void TAudioMainForm::OnLabelPageMouseDown(ui::TObject* sender, ui::TMouseButton, ui::TShiftState, int, int) {
  SwitchPage(TagOf(sender));
}

void TAudioMainForm::SwitchPage(int tag) {
  const PageTab* tab = FindPageTab(tag);
  if (!tab) return;
  if (!state_.deviceActive) {
    WarnNoDevice();
    return;
  }
  if (!tab->needsLedPageMode || LedPageMode() == 1) state_.page = tab->page;
  if (tab->capture == CaptureOnPage::Start)
    features_.StartMicrophoneCapture();
  else
    features_.StopMicrophoneCapture();
  // The pages show the state as it is; only an activation reads it again.
  if (tab->refresh == PageRefresh::VoiceMagic) features_.ShowVoiceMagic();
  if (tab->refresh == PageRefresh::NoiseCancellation) features_.ShowNoiseCancellation();
  ui::Application().ProcessMessages();
  // The tabs follow the page, however it was chosen.
  ShowTabs(state_.page);
  ShowPage(state_.page);
  ApplyLanguageTexts();
}

void TAudioMainForm::SelectTab(int tab) {
  if (const int page = PageOfTab(tab)) ShowTabs(page);
}

void TAudioMainForm::ShowButtonPicture(int tag, bool down) {
  const PushButton& button = kPushButtons[tag];
  ShowSkinEntry(button.section, std::wstring(button.control) + (down ? L"Down" : L"Up"), button.control);
  if (tag >= kSaveTag)
    if (ui::TLabel* label = FindLabelByTag(tag)) ColorLabel(*label, down);
}

// GPIO pin 0 high while the LED push button is held, every pin low after,
// each time on a handle of its own.
void TAudioMainForm::WriteLedButton(bool pressed) {
  const HANDLE device = OpenHidDevice(device_->ActiveVendorId(), device_->ActiveProductId());
  if (!device) return;
  BYTE levels[kGpioPinCount] = {};
  levels[0] = pressed ? 1 : 0;
  WriteGpioPins(device, levels);
  ClearCommandReport(device);
  CloseHandle(device);
}

void TAudioMainForm::SetLedSwitch(bool on) {
  state_.ledOn = on;
  ShowSwitch(L"LEDImage");
  if (device_) device_->ApplyLedSwitch();
}

// The LED dialog, while it is busy, keeps the window where it is.
bool TAudioMainForm::LedDialogOpen() const {
  for (ui::TForm* form : ui::Application().Forms())
    if (const auto* dialog = dynamic_cast<const TLEDForm*>(form); dialog && dialog->Busy()) return true;
  return false;
}

void TAudioMainForm::ShowLedDialog() {
  for (ui::TForm* form : ui::Application().Forms())
    if (auto* dialog = dynamic_cast<TLEDForm*>(form)) dialog->ShowModal();
}

// Mode 1 has the LED page in the window; mode 0 leaves the picture without
// an action while its label still opens the dialog.
void TAudioMainForm::PageLEDClick(ui::TObject*) {
  if (LedPageMode() == 1)
    features_.RefreshLedPage();
  else if (LedPageMode() != 0)
    ShowLedDialog();
}

void TAudioMainForm::PageLEDLabelClick(ui::TObject*) {
  if (LedPageMode() == 1)
    features_.RefreshLedPage();
  else
    ShowLedDialog();
}

void TAudioMainForm::ShowAboutWindow() {
  for (ui::TForm* form : ui::Application().Forms())
    if (auto* about = dynamic_cast<TAboutForm*>(form)) about->Open(*languages_, *skin_);
}

void TAudioMainForm::TimerTimer(ui::TObject*) {
  if (state_.deviceActive) features_.AdvanceSpeakerMotion();
}

void TAudioMainForm::CloseImageClick(ui::TObject*) { trayIcon_->HideApplication(); }

void TAudioMainForm::MinimizeImageClick(ui::TObject*) { ui::Application().Minimize(); }

}  // namespace panel
