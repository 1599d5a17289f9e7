// The Windows family the panel runs on, as its microphone and its text sizes
// tell them apart: 1 Windows 98, 3 Windows Me, 2 Windows 2000, 4 Windows XP,
// 6 Vista and later, 0 anything else.
#pragma once

namespace panel {

inline constexpr int kOsClassVistaOrLater = 6;

int GetOsClass();

}  // namespace panel
