/*
 * Chooses the skin at start, loads and applies it, and replaces it when another is picked from the
 * menu. Begin must run first, since it sets the folders and the per-user path that later steps
 * use. Applying goes from the loaded settings to the window, with hooks called in between for the
 * parts other features own. A menu switch loads into a separate copy and takes it over only once
 * loading has succeeded.
 */
#include "panel/look/skin_engine.h"

#include "common/config_reads.h"
#include "panel/look/skin_apply.h"
#include "panel/look/skin_menu.h"
#include "panel/look/skin_pages.h"
#include "ui/sysutils.h"

namespace panel {

SkinEngine::SkinEngine(ui::TForm& window, const PackageConfig& config, SkinWindowHooks& hooks)
    : window_(window), config_(config), hooks_(hooks) {}

std::wstring SkinEngine::PackageCopy() const { return config_.SourceFolderFullPath + L"AudioConfig.cfg"; }

bool SkinEngine::OldVersion() const { return ReadConfigInt(PackageCopy(), L"Version", L"OldVersion") != 0; }

// Looks below the current resolution_, so that has to be set before the first call.
bool SkinEngine::SkinExists(const std::wstring& skinName) const {
  const SkinFolders folders{config_.SourceFolderFullPath + config_.SkinFolderName + L"\\", resolution_,
                            skinName};
  return FileExists(folders.SettingFile()) || FileExists(folders.TopSettingFile());
}

UserChoices SkinEngine::Begin() {
  perUserConfig_ = PerUserConfigPath(config_.InstallFolderName);
  const UserChoices choices = ReadUserChoices(perUserConfig_);
  resolution_ = ChooseResolutionFolder();
  std::wstring skinName = choices.skinName;
  // A user who never ran the setup has no per-user copy, and a remembered
  // skin may have been removed by an update: rather than failing to start,
  // the panel then shows the package's own default skin.
  if (!SkinExists(skinName)) {
    const std::wstring shipped = ReadConfigText(PackageCopy(), L"Skin", L"DefaultSkin", kChoiceValueChars);
    // When the default skin does not exist either, the remembered name is kept and goes on to
    // ChooseSkinFolders.
    if (SkinExists(shipped)) skinName = shipped;
  }
  folders_ = ChooseSkinFolders(config_, skinName);
  resolution_ = folders_.resolution;
  return choices;
}

int SkinEngine::BuildMenu(ui::TMenuItem& skinMenu, const ui::TNotifyEvent& onClick) {
  // Kept for SkinMenuClick, which clears the check marks through it; the menu must live as long as
  // clicks can arrive.
  skinMenu_ = &skinMenu;
  skinCount_ = BuildSkinMenu(skinMenu, folders_.root, resolution_, folders_.skinName, onClick);
  return skinCount_;
}

void SkinEngine::ApplyStartRegion() {
  if (ReadConfigIntStrict(PackageCopy(), L"Skin", L"RegionCut") != 0) {
    ApplyWindowRegion(window_, folders_.RegionFile());
  }
}

// Every load is followed by this, so the hooks hear of each new skin here.
void SkinEngine::Apply(const DisplayState& state) {
  // Comes before PlaceSwatches because this hook may reset the LED colours that SwatchColours
  // returns; the other way round the swatches would show the old ones.
  hooks_.SkinLoaded(settings_.numbers);
  const bool regionCut = ReadConfigInt(PackageCopy(), L"Skin", L"RegionCut") != 0;
  ApplyBevelLines(window_, settings_.numbers);
  PlaceSwatches(window_, settings_.numbers, hooks_.SwatchColours());
  ApplySkin(window_, settings_, state, folders_, regionCut);
  hooks_.RefreshLedPage();
}

void SkinEngine::LoadAndApply(const DisplayState& state) {
  LoadSkinSettings(folders_, OldVersion(), settings_);
  Apply(state);
}

void SkinEngine::ShowPage(const DisplayState& state, int ledPageMode) {
  ApplyPageRule(window_, settings_, state, ledPageMode);
}

SkinFolders SkinEngine::FoldersFor(const std::wstring& skinName) const {
  SkinFolders folders{folders_.root, resolution_, skinName};
  // Only this copy falls back to the top folder. resolution_ stays, so the next skin is again
  // tried at the screen size first.
  if (!FileExists(folders.SettingFile())) folders.resolution.clear();
  return folders;
}

std::wstring SkinEngine::SkinMenuClick(ui::TMenuItem& item, const DisplayState& state,
                                       const std::wstring& languageName) {
  const SkinFolders folders = FoldersFor(SkinNameFromCaption(item.Caption()));
  // Starts from the numbers in use, not from defaults, and leaves settings_ alone, so a failed
  // load can simply return.
  SkinSettings loaded{{}, settings_.numbers};
  try {
    LoadSkinSettings(folders, OldVersion(), loaded);
  } catch (const ui::Exception& error) {
    return error.Message();
  }
  if (skinMenu_) {
    // Only the first skinCount_ items are cleared; items behind them keep their marks.
    for (int i = 0; i < skinCount_ && i < skinMenu_->Count(); ++i) skinMenu_->Items(i)->SetChecked(false);
  }
  item.SetChecked(true);
  // From here on the new skin is the current one. If applying it fails, nothing is rolled back,
  // but the return also skips saving, so the stored choice stays the earlier one.
  folders_ = folders;
  settings_ = std::move(loaded);
  try {
    Apply(state);
  } catch (const ui::Exception& error) {
    return error.Message();
  }
  hooks_.ApplyLanguageTexts();
  hooks_.RefreshFeatureDisplays();
  ShowPage(state, settings_.numbers.ledPageMode);
  const SkinNumbers& numbers = settings_.numbers;
  if (numbers.previousVirtualRadius != 0) {
    // Old radius 100 and new radius 150 give 1.5; without the cast, integer division would give 1.
    // The test above keeps a zero radius from being the divisor.
    hooks_.RescaleSpeakers(static_cast<double>(numbers.virtualRadius) / numbers.previousVirtualRadius);
  }
  SaveUserChoices(perUserConfig_, languageName, folders_.skinName);
  return L"";
}

}  // namespace panel
