// The Plugin menu: one radio item per enabled effect program below the
// plugin folder, and the start of one of them. A checked item stands for a
// plugin that was started and has not reported its end ("WM_APP_EXIT_RESUME"
// unchecks them all).
#pragma once

#include <string>
#include <vector>

#include "ui/menus.h"

namespace panel {

// Where the plugins live and which are switched on.
struct PluginPlaces {
  std::wstring programFolder;     // the panel's folder, with a trailing backslash
  std::wstring pluginFolderName;  // PluginFolderName of the package configuration
  std::wstring configFile;        // the package configuration, for [Application]
};

// <program folder><PluginFolderName>\: a plugin is a subfolder of it.
std::wstring PluginFolder(const PluginPlaces& places);

// Fills `modeMenu` from the plugin folder's subfolder names, in their
// alphabetical order: each name (at most 31 characters) that [Application]
// gives a non-zero number. Every item is a self-checking radio item
// clicking `onClick`. Returns the number of items.
int BuildPluginMenu(ui::TMenuItem& modeMenu, const std::vector<std::wstring>& subfolderNames,
                    const PluginPlaces& places, ui::TNotifyEvent onClick);

// The program of the plugin whose menu caption is `caption`:
// <program folder><PluginFolderName>\<name>\<name>.exe, the name being the
// caption without its accelerator marks ("&&" keeps one "&").
std::wstring PluginProgramPath(const PluginPlaces& places, const std::wstring& caption);

// Ends running effect programs and starts the clicked one: the exit
// broadcasts, the check, the start through the shell. A program that cannot
// be started leaves its item checked, as nothing reports it.
void StartPlugin(ui::TMenuItem& item, const PluginPlaces& places);

void UncheckPlugins(ui::TMenuItem& modeMenu);
bool AnyPluginChecked(const ui::TMenuItem& modeMenu);

}  // namespace panel
