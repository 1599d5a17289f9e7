// The screen-size folder below the skin and language folders, chosen by the
// setup wizard and the control panel alike.
#pragma once

#include <string>

// "1920x1080\", "1366x768\", "960x540\" or empty, from the screen's pixel
// count: strictly more than each size's, so exactly 1920 × 1080 gives
// "1366x768\" and exactly 1366 × 768 gives "960x540\".
std::wstring ResolutionFolder(int screenWidth, int screenHeight);
