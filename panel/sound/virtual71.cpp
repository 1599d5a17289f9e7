// Virtual 7.1: the switch, the held motions and what goes to the device.
#include "panel/sound/virtual71.h"

#include <algorithm>

#include "panel/core/device_sdk.h"

namespace panel {
namespace {

// Narrow stops below this distance, Enlarge at it and beyond (pixels).
constexpr double kNarrowLimit = 10;
constexpr double kEnlargeLimit = 111;

// An icon at exactly this spot of the old layout sits a pixel off the
// position the device's table was made for.
constexpr IconPosition kOldVersionNudged = {664, 355};

struct MotionButton {
  int tag;
  SpeakerMotion motion;
  const wchar_t* image;
};
// ToggleMotion finds a pressed button here by its tag, and ShowMotion redraws the pictures of the
// whole table, so a new motion needs its row here as well as its case in AdvanceMotion.
constexpr MotionButton kMotionButtons[] = {
    {kRotateCwTag, SpeakerMotion::RotateCw, L"VirtualClockwiseImage"},
    {kRotateCcwTag, SpeakerMotion::RotateCcw, L"VirtualCounterclockwiseImage"},
    {kNarrowTag, SpeakerMotion::Narrow, L"VirtualNarrowImage"},
    {kEnlargeTag, SpeakerMotion::Enlarge, L"VirtualEnlargeImage"},
};

bool IsRotation(SpeakerMotion motion) {
  return motion == SpeakerMotion::RotateCw || motion == SpeakerMotion::RotateCcw;
}

void HideWithLabel(SoundWindow& window, int tag) {
  if (ui::TImage* image = window.FindImageByTag(tag)) image->Hide();
  if (ui::TLabel* label = window.FindLabelByTag(tag)) label->Hide();
}

}  // namespace

Virtual71::Virtual71(SoundWindow& window, const SoundSettings& settings) : window_(window), settings_(settings) {}

SpeakerCircle Virtual71::Circle() const {
  // Read from the skin at every call, so a skin change takes effect without anything to refresh
  // here.
  const SkinNumbers& numbers = window_.Skin().numbers;
  return {numbers.virtualCenterX, numbers.virtualCenterY, numbers.virtualRadius};
}

ui::TImage* Virtual71::Icon(int channel) const {
  // The channel indexes the array directly and must lie within 0 to kSpeakerChannels - 1. An icon
  // that is not found stays null and is searched for again next time.
  ui::TImage*& icon = icons_[channel];
  if (!icon) icon = window_.FindImageByTag(kFirstSpeakerIconTag + channel);
  return icon;
}

bool Virtual71::ToggleEnable() {
  enable_ = !enable_;
  return enable_;
}

void Virtual71::ApplyEnable() {
  ShowEnable();
  // This fills send_ from the icons' places, and SendVirtual71 builds its block from send_, so the
  // order matters. Passing false leaves polar_ alone.
  ComputeSpeakerPolar(false);
  SendVirtual71();
  if (!enable_) StopRotation();
}

void Virtual71::ToggleMotion(int tag) {
  const auto button = std::find_if(std::begin(kMotionButtons), std::end(kMotionButtons),
                                   [tag](const MotionButton& b) { return b.tag == tag; });
  if (button == std::end(kMotionButtons)) return;
  // Narrow and Enlarge get past this check and work with virtual 7.1 off too.
  if (IsRotation(button->motion) && !enable_) return;
  // Pressing the held button releases it, and pressing another replaces the motion, so two are
  // never held together.
  motion_ = motion_ == button->motion ? SpeakerMotion::None : button->motion;
  ShowMotion();
}

// Each icon is placed at its current angle and stepped after, so the first
// tick shows where the icons already are.
void Virtual71::AdvanceMotion() {
  switch (motion_) {
    case SpeakerMotion::None:
      return;
    case SpeakerMotion::RotateCw:
      PlaceAllSpeakers(+1);
      break;
    case SpeakerMotion::RotateCcw:
      PlaceAllSpeakers(-1);
      break;
    case SpeakerMotion::Narrow:
      ChangeDistances(-1);
      break;
    case SpeakerMotion::Enlarge:
      ChangeDistances(+1);
      break;
  }
  // The values sent are measured from the icons' whole-pixel places, while polar_ keeps the exact
  // ones. Measuring into polar_ at each tick would let the rounding add up and the speakers drift.
  // After a rotation tick polar_ is already one step ahead of what is shown and sent.
  ComputeSpeakerPolar(false);
  SendVirtual71();
}

void Virtual71::ChangeDistances(double change) {
  // One speaker at its limit stops them all, which keeps the differences between their distances.
  // The test comes before the step, so a distance of 10 still narrows to 9, and one of 110.5 still
  // grows to 111.5.
  const bool inRange = std::all_of(polar_.begin(), polar_.end(), [change](const SpeakerPolar& p) {
    return change < 0 ? p.distance >= kNarrowLimit : p.distance < kEnlargeLimit;
  });
  if (!inRange) return;
  for (SpeakerPolar& polar : polar_) polar.distance += change;
  PlaceAllSpeakers(0);
}

void Virtual71::ComputeSpeakerPolar(bool keepPolar) {
  const SpeakerCircle circle = Circle();
  for (int k = 0; k < kSpeakerChannels; ++k) {
    ui::TImage* icon = Icon(k);
    // A channel without an icon keeps its earlier entries in send_ and polar_.
    if (!icon) continue;
    // The icon is moved before it is measured, so the polar pair belongs to the corrected spot,
    // 665, 356.
    if (settings_.oldVersion && IconPosition{icon->Left(), icon->Top()} == kOldVersionNudged)
      MoveIcon(*icon, {kOldVersionNudged.left + 1, kOldVersionNudged.top + 1});
    const SpeakerPolar polar = PolarOf({icon->Left(), icon->Top()}, circle);
    send_[k] = {static_cast<float>(polar.distance), polar.angle};
    if (keepPolar) polar_[k] = polar;
  }
}

int Virtual71::SendVirtual71() {
  // The 0 returned here means that nothing was sent. With a device the on/off call goes first and
  // its result is dropped; the caller gets the block's.
  if (!window_.DeviceActive()) return 0;
  const DllkvVirtual7ch1Block block = Virtual71Block(enable_, send_, Circle().radius);
  DeviceSdk().fnDLLKV_SetVirtual7ch1_OnOff(enable_);
  return DeviceSdk().fnDLLKV_SetVirtual7ch1(&block);
}

// Unlike SendVirtual71, this and SendOnOff call the SDK without asking whether a device is active.
int Virtual71::SendScalar() { return DeviceSdk().fnDLLKV_SetVirtual7ch1_Scalar(settings_.v7ch1Scalar); }

int Virtual71::SendOnOff(bool on) { return DeviceSdk().fnDLLKV_SetVirtual7ch1_OnOff(on); }

// The angle is kept within one turn: a float that grew with every turn
// would round the step ever more coarsely, until the speakers stood still.
void Virtual71::PlaceSpeaker(ui::TImage& icon, SpeakerPolar& polar, int step) {
  MoveIcon(icon, PositionOf(polar, Circle()));
  // Narrowing, enlarging and rescaling pass 0: the icon is placed and its angle stays.
  if (step != 1 && step != -1) return;
  polar.angle += static_cast<float>(step * kRotationStep);
  if (polar.angle >= kSpeakerTwoPi) polar.angle -= static_cast<float>(kSpeakerTwoPi);
  if (polar.angle < 0) polar.angle += static_cast<float>(kSpeakerTwoPi);
}

void Virtual71::PlaceAllSpeakers(int step) {
  for (int k = 0; k < kSpeakerChannels; ++k)
    if (ui::TImage* icon = Icon(k)) PlaceSpeaker(*icon, polar_[k], step);
}

void Virtual71::MoveIcon(ui::TImage& icon, IconPosition position) {
  icon.SetBounds(position.left, position.top, icon.Width(), icon.Height());
}

// The skin placed the icons where its pictures say; the speakers keep their
// places relative to the new circle instead.
void Virtual71::Rescale(double factor) {
  // The new skin must already be in force, since PlaceAllSpeakers takes the centre from it. Narrow
  // and Enlarge limits are not applied: a distance of 80 times 1.5 becomes 120, and Enlarge then
  // does nothing until the speakers are narrowed. Nothing is sent to the device here.
  for (SpeakerPolar& polar : polar_) polar.distance *= factor;
  PlaceAllSpeakers(0);
}

void Virtual71::SwitchOffFor3D() {
  enable_ = false;
  ComputeSpeakerPolar(false);
  SendVirtual71();
  SendScalar();
  ShowEnable();
  HideWithLabel(window_, kVirtual71EnableTag);
  if (!IsRotation(motion_)) return;
  // The tag is picked before StopRotation, which resets motion_ and with it the knowledge of which
  // button was held. A held Narrow or Enlarge has already returned above and goes on.
  const int tag = motion_ == SpeakerMotion::RotateCw ? kRotateCwTag : kRotateCcwTag;
  StopRotation();
  HideWithLabel(window_, tag);
}

void Virtual71::ShowEnable() {
  window_.Shown().virtualOn = enable_;
  window_.ShowSwitch(L"VirtualEnableImage");
}

void Virtual71::ShowOff() {
  // enable_ is not touched, so a later ShowEnable shows the switch as it was.
  window_.Shown().virtualOn = false;
  window_.ShowSwitch(L"VirtualEnableImage");
}

void Virtual71::StopRotation() {
  if (!IsRotation(motion_)) return;
  motion_ = SpeakerMotion::None;
  ShowMotion();
}

void Virtual71::ShowMotion() {
  DisplayState& shown = window_.Shown();
  // The four flags are worked out from motion_ together, so they cannot contradict each other.
  // ToggleMotion and StopRotation both end here, which also keeps the timer in step with the
  // motion.
  shown.clockwiseHeld = motion_ == SpeakerMotion::RotateCw;
  shown.counterclockwiseHeld = motion_ == SpeakerMotion::RotateCcw;
  shown.narrowHeld = motion_ == SpeakerMotion::Narrow;
  shown.enlargeHeld = motion_ == SpeakerMotion::Enlarge;
  for (const MotionButton& button : kMotionButtons) window_.ShowSwitch(button.image);
  UpdateSpeakerTimer();
}

}  // namespace panel
