// Where the panel's skin lies: the screen-size folder chosen at start, the
// skin's own folder and its top folder, and the user's remembered choice of
// language and skin in the per-user configuration copy.
#pragma once

#include <string>

struct PackageConfig;

namespace panel {

// The description file of a skin folder.
inline constexpr wchar_t kSkinSettingFileName[] = L"SkinSetting.ini";

// The screen-size folder for the machine's primary screen ("1920x1080\",
// "1366x768\", "960x540\" or empty).
std::wstring ChooseResolutionFolder();

// %APPDATA%\<installFolderName>\<fileName>; the variable is read into a
// 256-character buffer, so a longer value counts as absent.
std::wstring PerUserFilePath(const std::wstring& installFolderName, const wchar_t* fileName);
// The user's copy of AudioConfig.cfg there.
std::wstring PerUserConfigPath(const std::wstring& installFolderName);

struct UserChoices {
  std::wstring languageName;
  std::wstring skinName;
};

// [Language] DefaultLanguage and [Skin] DefaultSkin of the per-user copy, at
// most 127 characters each; both empty when the file does not exist.
UserChoices ReadUserChoices(const std::wstring& perUserConfig);
// Writes both, in that order, but only into an existing file: the panel never
// creates the per-user copy.
void SaveUserChoices(const std::wstring& perUserConfig, const std::wstring& languageName,
                     const std::wstring& skinName);

// The folders of the skin in use. Every folder ends in a backslash.
struct SkinFolders {
  std::wstring root;        // program folder + SkinFolderName + "\"
  std::wstring resolution;  // the screen-size folder, or empty
  std::wstring skinName;    // empty: the skin lies straight in root + resolution

  // root + resolution + skin name + "\": SkinSetting.ini, the pictures and
  // MainForm_Frame.rgn.
  std::wstring SkinFolder() const;
  // root + skin name + "\": the skin at no particular screen size, where the
  // LED keys are read.
  std::wstring TopFolder() const;
  std::wstring SettingFile() const { return SkinFolder() + kSkinSettingFileName; }
  std::wstring TopSettingFile() const { return TopFolder() + kSkinSettingFileName; }
  std::wstring RegionFile() const { return SkinFolder() + L"MainForm_Frame.rgn"; }
};

// The start's choice: the screen-size folder of the primary screen, dropped
// for the whole run when the skin has no SkinSetting.ini there (the skin then
// comes from its top folder, and so do the language files).
SkinFolders ChooseSkinFolders(const PackageConfig& config, const std::wstring& skinName);

bool FileExists(const std::wstring& path);

}  // namespace panel
