// The Skin menu: one radio-like item per skin folder, its caption the
// folder's name.
#pragma once

#include <string>

#include "ui/menus.h"

namespace panel {

// Adds an item for every subfolder of `listFolder` (the skin root plus the
// screen-size folder in use), alphabetically, each clicking `onClick`;
// checks the first whose caption is `skinName`, else the first added.
// Returns the number of items added.
int BuildSkinMenu(ui::TMenuItem& skinMenu, const std::wstring& listFolder, const std::wstring& skinName,
                  const ui::TNotifyEvent& onClick);

// The skin an item names: its caption without accelerator marks ("&&"
// keeps one "&"), at most 127 characters.
std::wstring SkinNameFromCaption(const std::wstring& caption);

}  // namespace panel
