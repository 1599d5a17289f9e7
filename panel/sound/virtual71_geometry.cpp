#include "panel/sound/virtual71_geometry.h"

#include <cmath>

namespace panel {
namespace {

// Channel indexes in the block's order.
enum Channel { kL, kR, kC, kSub, kLS, kRS, kLB, kRB };

int Truncated(double value) { return static_cast<int>(value); }

}  // namespace

// Each quadrant measures its angle from the nearer horizontal, so the four
// meet without a seam: right 0, up pi/2, left pi, down 3pi/2.
SpeakerPolar PolarOf(IconPosition icon, const SpeakerCircle& circle) {
  const int x = icon.left, y = icon.top, cx = circle.cx, cy = circle.cy;
  if (x == cx && y == cy) return {};
  double angle;
  if (y > cy && x < cx)
    angle = std::atan2(y - cy, cx - x) + kSpeakerPi;
  else if (y > cy)
    angle = kSpeakerTwoPi - std::atan2(y - cy, x - cx);
  else if (x < cx)
    angle = kSpeakerPi - std::atan2(cy - y, cx - x);
  else
    angle = std::atan2(cy - y, x - cx);
  const double dx = x - cx, dy = y - cy;
  return {static_cast<float>(angle), std::sqrt(dy * dy + dx * dx)};
}

IconPosition PositionOf(const SpeakerPolar& polar, const SpeakerCircle& circle) {
  const double angle = polar.angle;
  return {Truncated(circle.cx + std::cos(angle) * polar.distance),
          Truncated(circle.cy - std::sin(angle) * polar.distance)};
}

std::array<IconPosition, kSpeakerChannels> DefaultSpeakerLayout(const SpeakerCircle& circle) {
  const int cx = circle.cx, cy = circle.cy;
  const int r = circle.radius / 2;
  const double d = kDefaultLayoutFactor * r;
  const auto onCircle = [&](double turns) {
    const double angle = turns * kSpeakerPi;
    return IconPosition{Truncated(std::cos(angle) * d + cx), Truncated(cy - std::sin(angle) * d)};
  };
  std::array<IconPosition, kSpeakerChannels> layout;
  layout[kC] = {cx, Truncated(cy - d)};
  layout[kSub] = {cx, cy - r};
  layout[kLS] = {Truncated(cx - d), cy};
  layout[kRS] = {Truncated(cx + d), cy};
  layout[kL] = onCircle(0.75);
  layout[kLB] = onCircle(1.25);
  layout[kRB] = onCircle(1.75);
  layout[kR] = onCircle(0.25);
  return layout;
}

DllkvVirtual7ch1Block Virtual71Block(bool enable, const std::array<SpeakerSend, kSpeakerChannels>& sends,
                                     int radius) {
  DllkvVirtual7ch1Block block{};
  block.enable = enable ? 1 : 0;
  for (int k = 0; k < kSpeakerChannels; ++k) {
    const double scaled = sends[k].distance * kSpeakerDistanceScale / radius;
    // Written so that not a number fails the first test and becomes 0.
    block.distance[k] = !(scaled >= 0) ? 0.0f
                        : scaled > kSpeakerDistanceScale ? static_cast<float>(kSpeakerDistanceScale)
                                                         : static_cast<float>(scaled);
    block.angle[k] = sends[k].angle;
  }
  return block;
}

}  // namespace panel
