// Writing a profile: every key, one private-profile call each, in the
// profile's order. The keys go into a temporary file beside the profile,
// which then takes the profile's place in one rename, so that a save cut
// short (the program killed, the power lost) leaves the old profile whole;
// a temporary file left behind is written over by the next save.
#pragma once

#include <string>

#include "panel/profile/profile_features.h"

namespace panel {

// The temporary file a save of `profile` writes first.
std::wstring ProfileSavingPath(const std::wstring& profile);

// True when the profile was put in place.
bool WriteProfile(ProfileFeatures& features, const std::wstring& profile);

}  // namespace panel
