// The 3D page: its switches, link buttons and sliders.
#include "panel/sound/sound_3d.h"

#include <algorithm>

#include "panel/sound/hid_session.h"

namespace panel {
namespace {

constexpr int kLinkModes = 3;  // 0 independent, 1 dependent, 2 inverse
constexpr int kLinkDependent = 1;
constexpr int kLinkInverse = 2;

// The same slider of the other channel: 34 and 36 are the betas, 35 and 37 the alphas.
int OtherChannel(int tag) { return tag < 36 ? tag + 2 : tag - 2; }
bool IsAlpha(int tag) { return tag == 35 || tag == 37; }

}  // namespace

D3Record Read3DRecord(const ConfigImage& image) {
  D3Record record;
  const uint8_t switches = image[devicewire::kConfig3DSwitchByte];
  record.enable = switches & devicewire::kConfig3DEnableBit;
  record.fbm = switches & devicewire::kConfig3DFbmBit;
  // Each channel byte holds alpha in its high nibble and beta in its low one: 0xA3 reads as alpha
  // 10, beta 3.
  record.leftAlpha = image[devicewire::kConfig3DLeftByte] >> 4;
  record.leftBeta = image[devicewire::kConfig3DLeftByte] & 0x0F;
  record.rightAlpha = image[devicewire::kConfig3DRightByte] >> 4;
  record.rightBeta = image[devicewire::kConfig3DRightByte] & 0x0F;
  return record;
}

void Store3DRecord(const D3Record& record, ConfigImage& image) {
  uint8_t& switches = image[devicewire::kConfig3DSwitchByte];
  // Both bits are cleared first so that a false in the record overwrites an earlier true; the
  // byte's other bits stay as they are.
  switches &= ~(devicewire::kConfig3DEnableBit | devicewire::kConfig3DFbmBit);
  if (record.enable) switches |= devicewire::kConfig3DEnableBit;
  if (record.fbm) switches |= devicewire::kConfig3DFbmBit;
  // Nothing is masked here, so both values must be within 0 to 15: a beta of 16 would already
  // change the alpha nibble.
  image[devicewire::kConfig3DLeftByte] = static_cast<uint8_t>(record.leftAlpha << 4 | record.leftBeta);
  image[devicewire::kConfig3DRightByte] = static_cast<uint8_t>(record.rightAlpha << 4 | record.rightBeta);
}

// Rows grow downwards while values fall. With a travel of 120, row 105 gives 15, row 165 gives 15
// - 900 / 120 = 8 and row 225 gives 0. A travel of 0 would divide by zero, hence the early return.
int D3SliderValue(int sliderTop, int travel) {
  if (travel <= 0) return 0;
  return std::clamp(15 - (sliderTop - kD3SliderTop) * 15 / travel, 0, 15);
}

// The inverse of D3SliderValue: value 8 on a travel of 120 gives 120 - 64 + 105 = row 161, which
// reads back as 8. From a travel of 15 rows upwards, each value from 0 to 15 survives this round
// trip.
int D3SliderTop(int value, int travel) { return travel - value * travel / 15 + kD3SliderTop; }

Sound3D::Sound3D(SoundWindow& window, ConfigImage& image) : window_(window), image_(image) {}

void Sound3D::Begin() {
  fbmOn_ = true;
  record_ = Read3DRecord(image_);
}

bool Sound3D::ToggleEnable() {
  enable_ = !enable_;
  return enable_;
}

void Sound3D::ApplyEnable() {
  window_.Shown().d3On = enable_;
  window_.ShowSwitch(L"EQ3DENImage");
  window_.ShowSwitch(L"D33DENImage");
  Set3DOnOff(enable_);
  Write3DEnableRegister(enable_);
}

void Sound3D::ToggleFbm() {
  fbmOn_ = !fbmOn_;
  window_.Shown().fbmOn = fbmOn_;
  window_.ShowSwitch(L"D3FBMImage");
  SetFbm(fbmOn_);
}

void Sound3D::CycleLink(int tag) {
  int& mode = tag == kD3AlphaLinkTag ? alphaLink_ : betaLink_;
  // The modes start at -1, which links nothing in DragTo, so the first press gives 0 and the next
  // ones 1, 2 and 0 again.
  mode = (mode + 1) % kLinkModes;
  DisplayState& shown = window_.Shown();
  (tag == kD3AlphaLinkTag ? shown.alphaMode : shown.betaMode) = mode;
  window_.ShowSwitch(tag == kD3AlphaLinkTag ? L"D3AlphaImage" : L"D3BetaImage");
}

void Sound3D::Reset3D() {
  // The record is replaced before Show3D, which places the sliders from it. The on/off switch in
  // enable_ is left alone, and the page shows the defaults even when no device can be opened.
  record_ = Read3DRecord(DefaultConfigImage());
  fbmOn_ = true;
  Show3D();
  const HidSession device(window_.VendorId(), window_.ProductId());
  if (device.Opened() && window_.DeviceSync()) Write3DRegisters(device.Handle(), record_);
}

void Sound3D::PressSlider(int tag, int cursorY) {
  if (const ui::TImage* slider = Slider(tag)) grab_.Take(tag, *slider, cursorY);
}

// Skins whose travel is not 120 rows keep the drag inside the rows that
// give values 15 to 0, and mirror an inverse link about their middle.
void Sound3D::DragTo(int cursorY) {
  if (!grab_.Held()) return;
  const int tag = grab_.Tag();
  // A negative travel becomes 0 because std::clamp needs a lower bound that is not above its upper
  // one.
  const int travel = std::max(Travel(), 0);
  const int top = std::clamp(grab_.TopFor(cursorY), kD3SliderTop, kD3SliderTop + travel);
  Slider(tag)->SetTop(top);
  const int link = IsAlpha(tag) ? alphaLink_ : betaLink_;
  if (ui::TImage* other = Slider(OtherChannel(tag))) {
    if (link == kLinkDependent) other->SetTop(top);
    // The other slider stands as far from the end of the travel as this one from its top: with a
    // travel of 120, row 121 (value 13) puts the other at 210 + 120 - 121 = 209 (value 2).
    if (link == kLinkInverse) other->SetTop(2 * kD3SliderTop + travel - top);
  }
  // Both writes take their values from the slider rows, so they must follow the moves above; a
  // link may have changed either channel.
  Write3DLeft(window_.DeviceSync());
  Write3DRight(window_.DeviceSync());
  ShowValueLabels();
}

int Sound3D::SliderValue(int tag) const {
  const ui::TImage* slider = Slider(tag);
  return slider ? D3SliderValue(slider->Top(), Travel()) : 0;
}

void Sound3D::Show3D() {
  const std::pair<int, int> values[] = {
      {34, record_.leftBeta}, {35, record_.leftAlpha}, {36, record_.rightBeta}, {37, record_.rightAlpha}};
  for (const auto& [tag, value] : values)
    if (ui::TImage* slider = Slider(tag)) slider->SetTop(D3SliderTop(value, Travel()));
  // The sliders and labels follow the record with or without a device, but the FBM button is
  // redrawn only with an active one.
  if (window_.DeviceActive()) {
    window_.Shown().fbmOn = fbmOn_;
    window_.ShowSwitch(L"D3FBMImage");
  }
  ShowValueLabels();
}

void Sound3D::ShowSwitches() {
  window_.Shown().fbmOn = fbmOn_;
  window_.Shown().d3On = enable_;
  for (const wchar_t* control : {L"D3FBMImage", L"EQ3DENImage", L"D33DENImage"}) window_.ShowSwitch(control);
}

void Sound3D::ShowValueLabels() {
  // A label shares its slider's tag. Its text comes from the slider's row, not from record_, so
  // the sliders have to be placed first.
  for (int tag = kD3FirstSliderTag; tag <= kD3LastSliderTag; ++tag)
    if (ui::TLabel* label = window_.FindLabelByTag(tag)) label->SetCaption(std::to_wstring(SliderValue(tag)));
}

void Sound3D::ShowOff() {
  // Only the shown state changes; enable_ keeps its value, and ShowSwitches can bring it back.
  window_.Shown().d3On = false;
  window_.ShowSwitch(L"EQ3DENImage");
  window_.ShowSwitch(L"D33DENImage");
}

void Sound3D::SwitchOffForVirtual71() {
  enable_ = false;
  Set3DOnOff(false);
  Write3DEnableRegister(false);
  ShowOff();
  for (const wchar_t* name : {L"EQ3DENImage", L"EQ3DENLabel"})
    if (auto* control = dynamic_cast<ui::TControl*>(window_.Form().FindComponent(name))) control->Hide();
}

}  // namespace panel
