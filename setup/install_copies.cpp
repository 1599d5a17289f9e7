// STEP5–STEP7: the files that lie beside the setup program, copied into the
// install folder.
#include "common/folder_tree.h"
#include "common/payload_files.h"
#include "common/shortcuts.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "setup/install_sequence.h"

namespace {

// Copies `source` folder into `target`, overwriting, and clears a read-only
// flag the target may have taken over from the media.
void CopyFolderNormal(const std::wstring& source, const std::wstring& target) {
  CopyFolderTree(source.c_str(), target.c_str());
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

int InstallSequence::CopySharedFiles() {
  const std::wstring& setup = config_.SourceFolderFullPath;
  const std::wstring& install = config_.InstallFolderFullPath;
  CopyFolderTree((setup + config_.SkinFolderName + L"\\").c_str(), install.c_str());
  SetFileAttributesW((install + config_.SkinFolderName).c_str(), FILE_ATTRIBUTE_NORMAL);
  CopyFolderTree((setup + config_.LanguageFolderName + L"\\").c_str(), install.c_str());
  SetFileAttributesW((install + config_.LanguageFolderName).c_str(), FILE_ATTRIBUTE_NORMAL);
  for (const std::wstring& name : {std::wstring(L"AudioConfig.cfg"), config_.InstallIconFileName,
                                   std::wstring(L"bee.wav"), std::wstring(L"DLLKV_UsbAudio72xx_x32.dll")}) {
    CopyOneFile((setup + name).c_str(), (install + name).c_str());
    SetFileAttributesW((install + name).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  // A failed write is tried once more; STEP10 then finds out for good.
  if (Copy_KB3033929() != 0) Copy_KB3033929();
  Progress(90);
  return 0;
}

int InstallSequence::CopyUserManual() {
  WCHAR language[MAX_PATH] = L"";
  GetPrivateProfileStringW(L"Language", L"DefaultLanguage", L"", language, MAX_PATH,
                           in_.perUserConfigPath.c_str());
  const std::wstring source = config_.SourceFolderFullPath + L"Manual\\" + language + L"\\";
  const std::wstring target = config_.InstallFolderFullPath + L"Manual\\";
  std::wstring firstFile;
  if (!FirstFileInFolder(source.c_str(), &firstFile)) return 0;
  CreateDirectoryPath(target.c_str());
  CopyFolderNormal(source, target);
  CreateManualShortcut(config_.ShortcutFolderName, target + language + L"\\" + firstFile,
                       config_.UserManualShortcutName);
  return 0;
}

int InstallSequence::CopyPluginFolder() {
  if (!in_.pluginSwitch) return 0;
  const std::wstring target = config_.InstallFolderFullPath + config_.PluginFolderName + L"\\";
  CreateDirectoryPath(target.c_str());
  // Both end in the plug-in folder's name, so the contents land in the target.
  CopyFolderNormal(config_.SourceFolderFullPath + config_.PluginFolderName + L"\\", target);
  Progress(95);
  return 0;
}
