// The user's own profiles: the Save and Load buttons' file dialogs, and the
// last saved profile remembered in the package's configuration file
// ([LastINI] Path), whose folder the next Load opens in.
#pragma once

#include <optional>
#include <string>

#include "panel/sound/sound_window.h"

namespace panel {

// The headset answers over HID (the handle is closed again).
bool HeadsetReachable(const SoundWindow& window);

// The save dialog in the user's profile folder (made when missing),
// proposing "AudioSetting.ini"; the chosen name with ".ini" appended unless
// it holds ".ini" already. Nothing when cancelled.
std::optional<std::wstring> ChooseProfileToSave(ui::TForm& owner, const SoundSettings& settings);
// The open dialog in the folder of the last saved profile, or else the
// user's profile folder (made when missing). Nothing when cancelled.
std::optional<std::wstring> ChooseProfileToLoad(ui::TForm& owner, const SoundSettings& settings);

// [LastINI] Path of the configuration file; a file that cannot be written
// is left as it is.
void RememberSavedProfile(const SoundSettings& settings, const std::wstring& profile);

}  // namespace panel
