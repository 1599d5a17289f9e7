// Applying a profile to the device and the window, feature by feature in a
// fixed order. A key that is absent or not a number keeps the current
// value, except the equalizer's and 3D sound's switches and memory flags,
// which are then off. The ENC and VoiceMagic keys are not applied: those
// come from the registry.
#pragma once

#include <string>

#include "panel/profile/profile_features.h"

namespace panel {

// The profile's virtual 7.1 switch as applied (off when 3D sound excludes it).
bool ApplyProfile(ProfileFeatures& features, const std::wstring& profile);

}  // namespace panel
