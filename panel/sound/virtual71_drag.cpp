// Dragging one speaker icon: it stays inside the circle and inside the
// listener picture, and the device follows every move.
#include "panel/sound/virtual71.h"
#include "ui/timer.h"

namespace panel {
namespace {

// The icons keep this far inside the listener picture's edges.
constexpr int kPictureMargin = 10;

}  // namespace

bool Virtual71::PressIcon(int tag, ui::TPoint cursor) {
  const int channel = tag - kFirstSpeakerIconTag;
  if (channel < 0 || channel >= kSpeakerChannels || !window_.DeviceActive()) return false;
  const ui::TImage* icon = Icon(channel);
  if (!icon) return false;
  grab_ = {channel, {icon->Left(), icon->Top()}, cursor};
  return true;
}

void Virtual71::DragTo(ui::TPoint cursor) {
  if (grab_.channel < 0) return;
  ui::TImage* icon = Icon(grab_.channel);
  if (!icon) return;
  const int left = grab_.start.left + cursor.X - grab_.cursor.X;
  const int top = grab_.start.top + cursor.Y - grab_.cursor.Y;
  const SpeakerCircle circle = Circle();
  const long long dx = left - circle.cx, dy = top - circle.cy;
  if (dx * dx + dy * dy > static_cast<long long>(circle.radius) * circle.radius) return;
  IconPosition moved{icon->Left(), icon->Top()};
  if (const auto* picture = dynamic_cast<const ui::TControl*>(window_.Form().FindComponent(L"VirtualPicImage"))) {
    if (picture->Left() + kPictureMargin < left &&
        picture->Left() + picture->Width() - kPictureMargin >= icon->Width() + left)
      moved.left = left;
    if (top >= picture->Top() + kPictureMargin &&
        picture->Top() + picture->Height() - kPictureMargin >= icon->Height() + top)
      moved.top = top;
  }
  MoveIcon(*icon, moved);
  UpdateSpeakerTimer();
  ComputeSpeakerPolar(true);
  SendVirtual71();
}

// The motions stop while an icon is held and go on once it is let go,
// wherever the button comes up.
void Virtual71::EndDrag() {
  if (grab_.channel < 0) return;
  grab_.channel = -1;
  UpdateSpeakerTimer();
}

void Virtual71::UpdateSpeakerTimer() {
  if (auto* timer = dynamic_cast<ui::TTimer*>(window_.Form().FindComponent(L"Timer")))
    timer->SetEnabled(motion_ != SpeakerMotion::None && grab_.channel < 0);
}

}  // namespace panel
