// The arithmetic of the virtual speakers: an icon's left/top against the
// circle's centre as an angle and a distance, the way back to a position,
// the default arrangement, and the 68-byte block the SDK takes. Nothing
// here touches a window or the device.
#pragma once

#include <array>

#include "payloads/sdk/dllkv_sdk.h"

namespace panel {

// Channels in the block's order: L, R, C, SUB, LS, RS, LB, RB; the icons'
// tags are 39 to 46 in the same order.
inline constexpr int kSpeakerChannels = 8;
inline constexpr int kFirstSpeakerIconTag = 39;

inline constexpr double kSpeakerPi = 3.14159265;
inline constexpr double kSpeakerTwoPi = 6.2831853;
inline constexpr double kRotationStep = 3.14159265 / 180;  // one degree, 360 ticks a revolution
inline constexpr double kDefaultLayoutFactor = 1.6;
inline constexpr double kSpeakerDistanceScale = 1.7;

// The state a speaker moves by: the angle in radians (counter-clockwise
// from the right, screen y pointing down) and the distance in pixels.
struct SpeakerPolar {
  float angle = 0;
  double distance = 0;
};

// What goes to the device for one channel, taken from its icon.
struct SpeakerSend {
  float distance = 0;
  float angle = 0;
};

// The circle the icons' left/top corners move on (VirtualCenter).
struct SpeakerCircle {
  int cx = 0, cy = 0;
  int radius = 0;
};

struct IconPosition {
  int left = 0, top = 0;
  bool operator==(const IconPosition&) const = default;
};

// The icon's polar pair; the centre itself is angle 0, distance 0.
SpeakerPolar PolarOf(IconPosition icon, const SpeakerCircle& circle);
// The icon's left/top for a polar pair, truncated toward zero.
IconPosition PositionOf(const SpeakerPolar& polar, const SpeakerCircle& circle);

// The arrangement RESET gives without a default profile, by channel.
std::array<IconPosition, kSpeakerChannels> DefaultSpeakerLayout(const SpeakerCircle& circle);

// The block for DLLKV_SetVirtual7ch1: distances relative to the radius
// times 1.7, kept within 0 to 1.7 (not a number gives 0).
DllkvVirtual7ch1Block Virtual71Block(bool enable, const std::array<SpeakerSend, kSpeakerChannels>& sends,
                                     int radius);

}  // namespace panel
