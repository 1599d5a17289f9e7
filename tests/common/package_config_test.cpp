/*
 * Checks how a package's settings are gathered from an INI file lying beside the program and from
 * the folders of the Windows it runs on. Most tests set up a simulated machine, place a config
 * file on it or leave it out, and pass ReadPackageConfig a file name and the program's path. That
 * path is split into folder and file name, the folder locates the config, and the system folders
 * are filled in even when no config is found. The machine must exist before files are written or
 * read. The last test calls ReadConfigValue directly for its result codes and its limit on length.
 */
#include "common/package_config.h"

#include <gtest/gtest.h>

#include "platform/process.h"
#include "tests/support/debug_log.h"
#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"

namespace {

// [DebugLevel] leaves out the service level on purpose, so that its default can be checked next to
// an application level that is present.
constexpr const char* kConfig =
    "[Language]\r\nLanguageFolderName=Language\r\nDefaultLanguage=English\r\n"
    "[Skin]\r\nSkinFolderName=Skin\r\nRegionCut=1\r\n"
    "[Install]\r\nInstallAppTitle=KVN 72xx Setup\r\nInstallIconFileName=Setup.ico\r\n"
    "InstallFolderName=KVN 72xx Audio\r\nShortcutFolderName=KVN 72xx Audio\r\nShortcutFolderNameUp=KVN\r\n"
    "AppShortcutName=KVN Audio Panel\r\nAPPFileName=kvpanel.exe\r\nUserManualShortcutName=User Manual\r\n"
    "EffectAPPFileName=kveffect.exe\r\nEffectAppShortcutName=Effects\r\nSoundEffectAPPFileName=kvsound."
    "exe\r\n"
    "[Uninstall]\r\nUninstallAppTitle=KVN 72xx Uninstall\r\nUninstallIconFileName=Uninstall.ico\r\n"
    "UninstallShortcutName=Uninstall KVN Audio\r\nPublisher=KVN Audio\r\nUninstallDisplayName=KVN 72xx "
    "Audio\r\n"
    "UninstallFileName=kvremove.exe\r\n"
    "[Application]\r\nDeviceActiveIconFileName=on.ico\r\nDeviceUnactiveIconFileName=off.ico\r\n"
    "TrayIconRestorOn=1\r\n"
    "[Plugin]\r\nPluginFolderName=Plugin\r\n"
    "[DebugLevel]\r\nApplication=2\r\n";

class ReadPackageConfigTest : public ::testing::Test {
 protected:
  // A 32-bit process is simulated because the expected folders depend on it: on 64-bit Windows
  // such a program belongs in "Program Files (x86)".
  void SetUp() override { platform::SetProcessBitsForTesting(32); }
};

TEST_F(ReadPackageConfigTest, FillsEveryFieldAndTheFoldersOf64BitWindows) {
  test::TestMachine machine("win7-x64-sp1");
  test::WriteMachineFile(machine, "Program Files (x86)/KVN 72xx Audio/AudioConfig.cfg", kConfig);

  PackageConfig config;
  // The path is split after its last backslash: the folder keeps the closing backslash and the
  // rest, kvpanel.exe, is the file name. The config is looked for in that folder, where it was
  // written above.
  ReadPackageConfig(L"AudioConfig.cfg", L"C:\\Program Files (x86)\\KVN 72xx Audio\\kvpanel.exe", config);

  EXPECT_EQ(config.SourceFolderFullPath, L"C:\\Program Files (x86)\\KVN 72xx Audio\\");
  EXPECT_EQ(config.SourceAppFileName, L"kvpanel.exe");
  EXPECT_EQ(config.LanguageFolderName, L"Language");
  EXPECT_EQ(config.SkinFolderName, L"Skin");
  EXPECT_EQ(config.InstallAppTitle, L"KVN 72xx Setup");
  EXPECT_EQ(config.InstallIconFileName, L"Setup.ico");
  EXPECT_EQ(config.InstallFolderName, L"KVN 72xx Audio");
  EXPECT_EQ(config.ShortcutFolderName, L"KVN 72xx Audio");
  EXPECT_EQ(config.ShortcutFolderNameUp, L"KVN");
  EXPECT_EQ(config.AppShortcutName, L"KVN Audio Panel");
  EXPECT_EQ(config.UninstallAppTitle, L"KVN 72xx Uninstall");
  EXPECT_EQ(config.UninstallIconFileName, L"Uninstall.ico");
  EXPECT_EQ(config.UninstallShortcutName, L"Uninstall KVN Audio");
  EXPECT_EQ(config.Publisher, L"KVN Audio");
  EXPECT_EQ(config.UninstallDisplayName, L"KVN 72xx Audio");
  EXPECT_EQ(config.APPFileName, L"kvpanel.exe");
  EXPECT_EQ(config.UninstallFileName, L"kvremove.exe");
  EXPECT_EQ(config.UserManualShortcutName, L"User Manual");
  EXPECT_EQ(config.DeviceActiveIconFileName, L"on.ico");
  EXPECT_EQ(config.DeviceUnactiveIconFileName, L"off.ico");
  EXPECT_EQ(config.TrayIconRestorOn, L"1");
  EXPECT_EQ(config.EffectAPPFileName, L"kveffect.exe");
  EXPECT_EQ(config.EffectAppShortcutName, L"Effects");
  EXPECT_EQ(config.PluginFolderName, L"Plugin");
  EXPECT_EQ(config.SoundEffectAPPFileName, L"kvsound.exe");
  EXPECT_EQ(config.DebugLevelApplication, L"2");
  EXPECT_EQ(config.DebugLevelService, L"0");  // absent

  EXPECT_EQ(config.ProgramFilesFullPath, L"C:\\Program Files (x86)\\");
  // This is the program files folder, the InstallFolderName value and a closing backslash joined
  // together. In this test it happens to equal the source folder.
  EXPECT_EQ(config.InstallFolderFullPath, L"C:\\Program Files (x86)\\KVN 72xx Audio\\");
  // On 64-bit Windows the 32-bit system files are in SysWOW64 and the native ones in System32, so
  // the two fields must differ here.
  EXPECT_EQ(config.SystemX86FolderFullPath, L"C:\\Windows\\SysWOW64\\");
  EXPECT_EQ(config.NativeSystemFolderFullPath, L"C:\\Windows\\System32\\");

  const auto log = test::DebugLogTexts(machine);
  // This must stop the test when lines are missing, because the next two index into the log.
  // Further lines are allowed.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "##### SourceAppFileName = kvpanel.exe");
  EXPECT_EQ(log[1], "##### SourceFolderFullPath = C:\\Program Files (x86)\\KVN 72xx Audio\\");
}

TEST_F(ReadPackageConfigTest, FoldersOf32BitWindows) {
  test::TestMachine machine("win7-x86");
  PackageConfig config;
  // No config file is written, since only the folders matter here. 32-bit Windows has a single
  // system folder, so both system fields name System32.
  ReadPackageConfig(L"AudioConfig.cfg", L"C:\\Setup\\kvinstall.exe", config);
  EXPECT_EQ(config.ProgramFilesFullPath, L"C:\\Program Files\\");
  EXPECT_EQ(config.SystemX86FolderFullPath, L"C:\\Windows\\System32\\");
  EXPECT_EQ(config.NativeSystemFolderFullPath, L"C:\\Windows\\System32\\");
}

TEST_F(ReadPackageConfigTest, MissingFileLeavesKeysEmptyAndDebugLevelsZero) {
  test::TestMachine machine("win10-x64");
  PackageConfig config;
  config.Publisher = L"stale";  // ReadConfigValue leaves a field alone when the key is absent
  // The folder does not exist on the machine either, and the call must still fill in what does not
  // come from the file.
  ReadPackageConfig(L"AudioConfig.cfg", L"C:\\Nowhere\\kvpanel.exe", config);
  EXPECT_EQ(config.LanguageFolderName, L"");
  EXPECT_EQ(config.Publisher, L"stale");
  // The debug levels are the exception to leaving absent keys alone: they become "0", so they hold
  // text even without a config.
  EXPECT_EQ(config.DebugLevelApplication, L"0");
  EXPECT_EQ(config.DebugLevelService, L"0");
  EXPECT_EQ(config.ProgramFilesFullPath, L"C:\\Program Files (x86)\\");
}

TEST_F(ReadPackageConfigTest, ProgramPathWithoutBackslashUsesTheCurrentFolder) {
  test::TestMachine machine("win10-x64");
  test::WriteMachineFile(machine, "Work/AudioConfig.cfg", "[Skin]\r\nSkinFolderName=Here\r\n");
  platform::SetCurrentFolder(L"C:\\Work");
  PackageConfig config;
  // With no backslash the source folder is empty, so the config is named by its file name alone
  // and is found through the current folder set above.
  ReadPackageConfig(L"AudioConfig.cfg", L"kvpanel.exe", config);
  EXPECT_EQ(config.SourceFolderFullPath, L"");
  EXPECT_EQ(config.SourceAppFileName, L"kvpanel.exe");
  EXPECT_EQ(config.SkinFolderName, L"Here");
}

TEST(ReadConfigValue, ReadsNonEmptyValuesCutTo1023Characters) {
  test::TestMachine machine;
  test::WriteMachineFile(machine, "cfg.ini",
                         "[S]\r\nEmpty=\r\nLong=" + std::string(1500, 'a') + "\r\nQuoted=\"  x  \"\r\n");
  // One variable serves all the calls, so its text shows whether a call wrote to it. Both calls
  // returning 1 must leave it as it is.
  std::wstring out = L"unchanged";
  EXPECT_EQ(ReadConfigValue(L"C:\\cfg.ini", L"S", L"Missing", out), 1);
  // A key that is present but empty counts as missing, so an empty entry cannot overwrite a
  // default the caller has set.
  EXPECT_EQ(ReadConfigValue(L"C:\\cfg.ini", L"S", L"Empty", out), 1);
  EXPECT_EQ(out, L"unchanged");
  // Of the 1500 characters 477 are dropped, and the result is still 0: the caller is not told of
  // the cut.
  EXPECT_EQ(ReadConfigValue(L"C:\\cfg.ini", L"S", L"Long", out), 0);
  EXPECT_EQ(out, std::wstring(1023, L'a'));
  // Section and key match here without regard to case, unlike in CIniMgr. The surrounding quotes
  // are removed and the spaces inside them are kept.
  EXPECT_EQ(ReadConfigValue(L"C:\\cfg.ini", L"s", L"quoted", out), 0);
  EXPECT_EQ(out, L"  x  ");
}

}  // namespace
