// The main window's mouse: dragging the borderless window, the buttons of
// its frame, the page tabs, the LED push button, and every other tag handed
// to the feature that owns it.
#include <array>

#include "common/trace.h"
#include "panel/core/about_form.h"
#include "panel/core/direct_device.h"
#include "panel/core/main_form.h"
#include "panel/core/page_tabs.h"
#include "platform/session.h"
#include "ui/application.h"
#include "ui/graphic_controls.h"

namespace panel {
namespace {

// The buttons whose Down picture shows while the mouse is held on them; the
// action follows on release.
constexpr std::array<const wchar_t*, 7> kPushButtons = {
    L"CloseImage", L"MinimizeImage", L"Menu1Image", L"Menu2Image", L"Menu3Image", L"EQResetImage", L"D3ResetImage",
};
constexpr int kAboutTag = 4;
constexpr int kSynchronizationTag = 28;
constexpr int kLedButtonTag = 51;
constexpr int kFirstSpeakerTag = 39;
constexpr int kLastSpeakerTag = 46;

int TagOf(ui::TObject* sender) {
  auto* component = dynamic_cast<ui::TComponent*>(sender);
  return component ? component->Tag() : -1;
}

bool IsPushButton(int tag) { return tag >= 0 && tag < static_cast<int>(kPushButtons.size()); }

// GPIO pin 0 high while the LED push button is held, every pin low after.
void WriteLedButtonPins(WORD vendorId, WORD productId, bool pressed) {
  const HANDLE device = OpenHidDevice(vendorId, productId);
  if (!device) return;
  BYTE levels[kGpioPinCount] = {};
  levels[0] = pressed ? 1 : 0;
  WriteGpioPins(device, levels);
  ClearCommandReport(device);
  CloseHandle(device);
}

}  // namespace

ui::TImage* TAudioMainForm::FindImageByTag(int tag) const { return ui::FindLastByTag<ui::TImage>(*this, tag); }
ui::TLabel* TAudioMainForm::FindLabelByTag(int tag) const { return ui::FindLastByTag<ui::TLabel>(*this, tag); }

// The tags that act without a device: the frame's buttons, the 3D link
// modes, the hidden synchronisation button and the two sliders whose
// handlers test the device themselves.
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
  ui::Application().MessageBox(look_.Text(L"LabelWarning").text, config_.InstallAppTitle, MB_OK | MB_ICONWARNING);
}

void TAudioMainForm::FormMouseDown(ui::TObject*, ui::TMouseButton button, ui::TShiftState, int, int) {
  if (button != ui::TMouseButton::mbLeft || ledDialogOpen_()) return;
  ReleaseCapture();
  SendMessageW(Handle(), WM_SYSCOMMAND, kSysCommandDragMove, 0);
  ui::Application().ProcessMessages();
}

void TAudioMainForm::OnImageMouseDown(ui::TObject* sender, ui::TMouseButton, ui::TShiftState, int, int) {
  const int tag = TagOf(sender);
  if (NeedsActiveDevice(tag) && !state_.deviceActive) {
    if (tag != kAboutTag) {
      WarnNoDevice();
      return;
    }
  }
  if (IsPushButton(tag)) {
    PressButtonPicture(tag);
    return;
  }
  if (tag == kSynchronizationTag) return;
  if (tag == kLedButtonTag) {
    ToggleLedButton(true);
    return;
  }
  if (const PageTab* tab = FindPageTab(tag); tab && tag != 24) {
    SelectTab(tab->tab);
    SwitchPage(tag);
    return;
  }
  features_.MouseDown(tag);
}

void TAudioMainForm::OnImageMouseUp(ui::TObject* sender, ui::TMouseButton, ui::TShiftState, int, int) {
  const int tag = TagOf(sender);
  if (IsPushButton(tag)) {
    ReleaseButtonPicture(tag);
    if (tag == 2) features_.OpenProfileSaveDialog();
    if (tag == 3) features_.OpenProfileLoadDialog();
    if (tag == kAboutTag && state_.deviceActive) ShowAboutWindow();
    return;
  }
  if (tag >= kFirstSpeakerTag && tag <= kLastSpeakerTag) {
    FindComponentAs<ui::TTimer>(L"Timer")->SetEnabled(true);
    return;
  }
  if (tag == kLedButtonTag) {
    ToggleLedButton(false);
    return;
  }
  if (const PageTab* tab = FindPageTab(tag); tab && tab->tab > 200) {
    look_.ShowTabPicture(*this, tab->page, state_);
    return;
  }
  features_.MouseUp(tag);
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
  if (!tab->needsLedPageMode || look_.LedSettingsArePage()) state_.page = tab->page;
  if (tab->capture == CaptureOnPage::Start)
    features_.StartMicrophoneCapture();
  else
    features_.StopMicrophoneCapture();
  if (tab->refresh == PageRefresh::VoiceMagic) RefreshVoiceMagic();
  if (tab->refresh == PageRefresh::NoiseCancellation) RefreshNoiseCancellation();
  ui::Application().ProcessMessages();
  ShowPage(state_.page);
  look_.ColorPageLabels(*this, state_, tag);
}

void TAudioMainForm::SelectTab(int tab) {
  const int page = PageOfTab(tab);
  if (page == 0) return;
  look_.ShowTabPictures(*this, page == k3DPage ? kEveryPage : page);
}

void TAudioMainForm::PressButtonPicture(int tag) {
  look_.ShowImageEntry(*this, std::wstring(kPushButtons[tag]) + L"Down");
  if (tag >= 2)
    if (ui::TLabel* label = FindLabelByTag(tag)) look_.ColorLabel(*label, true);
}

void TAudioMainForm::ReleaseButtonPicture(int tag) {
  look_.ShowImageEntry(*this, std::wstring(kPushButtons[tag]) + L"Up");
  if (tag >= 2)
    if (ui::TLabel* label = FindLabelByTag(tag)) look_.ColorLabel(*label, false);
}

void TAudioMainForm::ToggleLedButton(bool pressed) {
  state_.ledOn = !state_.ledOn;
  if (device_) WriteLedButtonPins(device_->ActiveVendorId(), device_->ActiveProductId(), pressed);
}

void TAudioMainForm::TimerTimer(ui::TObject*) {
  if (state_.deviceActive) features_.AdvanceSpeakerMotion();
}

void TAudioMainForm::CloseImageClick(ui::TObject*) { trayIcon_->HideApplication(); }

void TAudioMainForm::MinimizeImageClick(ui::TObject*) { ui::Application().Minimize(); }

}  // namespace panel
