// The Skin menu: one radio-like item per skin folder, its caption the
// folder's name.
#pragma once

#include <string>

#include "ui/menus.h"

namespace panel {

// Adds an item for every skin below `skinRoot` + `resolutionFolder` (the
// screen-size folder in use), alphabetically, each clicking `onClick`; a
// subfolder is a skin when it holds SkinSetting.ini there or in the skin's
// top folder, so the skin root's own screen-size folders are not offered
// on a screen below every size. Checks the first item whose caption is
// `skinName`, else the first added. Returns the number of items added.
int BuildSkinMenu(ui::TMenuItem& skinMenu, const std::wstring& skinRoot, const std::wstring& resolutionFolder,
                  const std::wstring& skinName, const ui::TNotifyEvent& onClick);

// The skin an item names: its caption without accelerator marks ("&&"
// keeps one "&"), at most 127 characters.
std::wstring SkinNameFromCaption(const std::wstring& caption);

}  // namespace panel
