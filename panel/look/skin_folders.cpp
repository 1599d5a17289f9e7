#include "panel/look/skin_folders.h"

#include "common/config_reads.h"
#include "common/package_config.h"
#include "common/resolution_folder.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace panel {

std::wstring ChooseResolutionFolder() {
  return ResolutionFolder(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

std::wstring PerUserFilePath(const std::wstring& installFolderName, const wchar_t* fileName) {
  constexpr DWORD kBufferChars = 256;
  WCHAR appData[kBufferChars] = L"";
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", appData, kBufferChars);
  if (length >= kBufferChars) appData[0] = L'\0';
  return std::wstring(appData) + L"\\" + installFolderName + L"\\" + fileName;
}

std::wstring PerUserConfigPath(const std::wstring& installFolderName) {
  return PerUserFilePath(installFolderName, L"AudioConfig.cfg");
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

UserChoices ReadUserChoices(const std::wstring& perUserConfig) {
  if (!FileExists(perUserConfig)) return {};
  UserChoices choices;
  choices.languageName = ReadConfigText(perUserConfig, L"Language", L"DefaultLanguage", kChoiceValueChars);
  choices.skinName = ReadConfigText(perUserConfig, L"Skin", L"DefaultSkin", kChoiceValueChars);
  return choices;
}

void SaveUserChoices(const std::wstring& perUserConfig, const std::wstring& languageName,
                     const std::wstring& skinName) {
  if (!FileExists(perUserConfig)) return;
  WritePrivateProfileStringW(L"Language", L"DefaultLanguage", languageName.c_str(), perUserConfig.c_str());
  WritePrivateProfileStringW(L"Skin", L"DefaultSkin", skinName.c_str(), perUserConfig.c_str());
}

std::wstring SkinFolders::SkinFolder() const {
  return skinName.empty() ? root + resolution : root + resolution + skinName + L"\\";
}

std::wstring SkinFolders::TopFolder() const { return skinName.empty() ? root : root + skinName + L"\\"; }

SkinFolders ChooseSkinFolders(const PackageConfig& config, const std::wstring& skinName) {
  SkinFolders folders{config.SourceFolderFullPath + config.SkinFolderName + L"\\", ChooseResolutionFolder(),
                      skinName};
  if (!FileExists(folders.SettingFile())) folders.resolution.clear();
  return folders;
}

}  // namespace panel
