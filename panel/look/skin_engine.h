// The main window's skin: chosen at start from the user's choice and the
// screen size, loaded, applied, and switched from the Skin menu. The window
// owns one SkinEngine and calls its steps at the places of its construction
// and page switch; the engine reaches back only through SkinWindowHooks.
#pragma once

#include <array>
#include <string>

#include "common/package_config.h"
#include "panel/look/display_state.h"
#include "panel/look/skin_folders.h"
#include "panel/look/skin_settings.h"
#include "ui/forms.h"
#include "ui/menus.h"

namespace panel {

// What a skin change asks of the rest of the window. Each does nothing
// until the window's feature that owns it overrides it.
class SkinWindowHooks {
 public:
  virtual ~SkinWindowHooks() = default;
  // The language texts again, over the new pictures.
  virtual void ApplyLanguageTexts() {}
  // The features' own displays (sliders at their values and the like).
  virtual void RefreshFeatureDisplays() {}
  // A skin was loaded: its LED numbers (page mode, speed direction) taken
  // and the LED colours back at their defaults, before the swatches are filled.
  virtual void SkinLoaded(const SkinNumbers& /*numbers*/) {}
  // The LED page's controls, in the middle of applying the skin.
  virtual void RefreshLedPage() {}
  // The virtual speakers' positions times `factor` (new radius / old).
  virtual void RescaleSpeakers(double /*factor*/) {}
  // The LED colour of each swatch's slot, in kSwatchKeys order.
  virtual std::array<ui::TColor, kSwatchKeys.size()> SwatchColours() { return {}; }
};

class SkinEngine {
 public:
  SkinEngine(ui::TForm& window, const PackageConfig& config, SkinWindowHooks& hooks);

  // Start steps 1 to 3: the user's remembered language and skin, the
  // screen-size folder, dropped for the whole run when the skin has no
  // SkinSetting.ini there. A skin found in neither folder gives way to the
  // package copy's [Skin] DefaultSkin when that one exists. Returns the
  // choices as remembered (the language is the language texts' to use).
  UserChoices Begin();
  // Start step 4 (after the Language menu): fills the Skin menu; its items
  // click `onClick`, the window's handler, which calls SkinMenuClick with
  // the window's state.
  int BuildMenu(ui::TMenuItem& skinMenu, const ui::TNotifyEvent& onClick);
  // Start step 6: the window's shape when [Skin] RegionCut of the package
  // copy, read strictly (ui::EConvertError when it is not a number), is on.
  void ApplyStartRegion();
  // Start step 7 (the window applies its language texts after it): the
  // skin loaded and applied. Raises the component library's conversion or
  // file error; at start that ends the window's construction.
  void LoadAndApply(const DisplayState& state);
  // The page rule for the state's page over every skinned control, the LED
  // page's controls as `ledPageMode` (1: a page of the window) wants them.
  void ShowPage(const DisplayState& state, int ledPageMode);
  // The Skin menu's handler: switches to the clicked item's skin, applies
  // it and remembers it with `languageName`. Returns an empty text, or the
  // error's message when the skin cannot be loaded (the old skin stays) or a
  // picture of it cannot (the window then shows what was applied).
  std::wstring SkinMenuClick(ui::TMenuItem& item, const DisplayState& state,
                             const std::wstring& languageName);

  const std::wstring& SkinName() const { return folders_.skinName; }
  // The screen-size folder in use for the run (the language files' too).
  const std::wstring& ResolutionFolder() const { return resolution_; }
  const SkinFolders& Folders() const { return folders_; }
  const SkinSettings& Settings() const { return settings_; }
  const SkinNumbers& Numbers() const { return settings_.numbers; }
  int SkinCount() const { return skinCount_; }

 private:
  std::wstring PackageCopy() const;
  bool OldVersion() const;
  // SkinSetting.ini lies in the skin's screen-size folder or its top folder.
  bool SkinExists(const std::wstring& skinName) const;
  // The skin's folders at the run's screen size, or its top folder when it
  // has none there.
  SkinFolders FoldersFor(const std::wstring& skinName) const;
  void Apply(const DisplayState& state);

  ui::TForm& window_;
  const PackageConfig& config_;
  SkinWindowHooks& hooks_;
  std::wstring perUserConfig_;
  std::wstring resolution_;
  SkinFolders folders_;
  SkinSettings settings_;
  ui::TMenuItem* skinMenu_ = nullptr;
  int skinCount_ = 0;
};

}  // namespace panel
