/*
 * Checks how a simulated machine is created on disk, saved in machine.ini and loaded again, and
 * how its Windows version decides the folder layout. CreateMachine turns a specification into a
 * folder tree and LoadMachine reads the specification back. Both report failure through an error
 * string. The known-folder and preset tests at the end work on specifications alone and need no
 * folder.
 */
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/known_folders.h"
#include "tests/support/test_machine.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a temporary root of its own and removes it afterwards with everything the test
// put there. The folder exists before CreateMachine runs, so an empty folder must not count as an
// existing machine.
class MachineFolder : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_ = test::MakeTempFolder("kvtest-core");
};

TEST_F(MachineFolder, SpecSurvivesTheRoundTripThroughMachineIni) {
  // The values changed below differ from what a plain preset would be expected to hold, so a
  // loader that fell back on the preset would be caught.
  auto spec = *platform::OsPreset("win7-x64-sp1");
  spec.screenWidth = 1366;
  spec.screenHeight = 768;
  spec.dpi = 120;
  // A name outside ASCII has to survive both as text in machine.ini and as a folder name on the
  // host.
  spec.userName = "Анна";
  spec.timeScale = 0.01;
  spec.pluggedAtBoot = {"KV721F-0001", "KV721F-0002"};
  std::string error;
  ASSERT_TRUE(platform::CreateMachine(root_, spec, &error)) << error;

  const auto loaded = platform::LoadMachine(root_, &error);
  ASSERT_TRUE(loaded) << error;
  const auto& got = loaded->Spec();
  EXPECT_EQ(got.os, "win7-x64-sp1");
  EXPECT_EQ(got.major, 6u);
  EXPECT_EQ(got.minor, 1u);
  EXPECT_EQ(got.build, 7601u);
  EXPECT_EQ(got.servicePack, 1u);
  EXPECT_TRUE(got.is64Bit);
  EXPECT_EQ(got.screenWidth, 1366);
  EXPECT_EQ(got.screenHeight, 768);
  EXPECT_EQ(got.dpi, 120);
  EXPECT_EQ(got.userName, "Анна");
  // The comparison allows only a few units in the last place, so the file must store the number
  // with nearly full precision.
  EXPECT_DOUBLE_EQ(got.timeScale, 0.01);
  EXPECT_EQ(got.pluggedAtBoot, spec.pluggedAtBoot);
  EXPECT_TRUE(fs::is_directory(root_ / "drive_c/Users/Анна/AppData/Roaming"));
}

TEST_F(MachineFolder, DriveLayoutFollowsTheWindowsVersion) {
  // Paths are relative to drive_c and are matched as the host spells them. On a host that
  // distinguishes case, WINDOWS on XP and Windows on later systems are different folders.
  struct Case {
    const char* os;
    std::vector<const char*> present;
    std::vector<const char*> absent;
  };
  const Case cases[] = {
      {"win10-x64",
       {"Windows/System32", "Windows/SysWOW64", "Program Files (x86)", "ProgramData", "Users/User/Desktop"},
       {"Documents and Settings"}},
      {"win7-x86",
       {"Windows/System32", "Program Files", "Users/User/AppData/Roaming"},
       {"Windows/SysWOW64", "Program Files (x86)"}},
      {"winxp-x86",
       {"WINDOWS", "Documents and Settings/All Users/Application Data",
        "Documents and Settings/User/Application Data"},
       {"Users", "ProgramData"}},
      {"win2000-x86", {"WINNT/System32"}, {"Windows"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.os);
    // Each preset gets its own subfolder, since creating over an existing machine is refused.
    const fs::path root = root_ / c.os;
    std::string error;
    ASSERT_TRUE(platform::CreateMachine(root, *platform::OsPreset(c.os), &error)) << error;
    for (const char* folder : c.present) EXPECT_TRUE(fs::is_directory(root / "drive_c" / folder)) << folder;
    for (const char* folder : c.absent) EXPECT_FALSE(fs::exists(root / "drive_c" / folder)) << folder;
  }
}

TEST_F(MachineFolder, AnExistingMachineIsKeptUnlessReplaced) {
  std::string error;
  ASSERT_TRUE(platform::CreateMachine(root_, *platform::OsPreset("win10-x64"), &error));
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // next call.
  std::ofstream(root_ / "drive_c/keep.txt") << "x";
  // A refused creation must leave the drive as it was, which the surviving file shows.
  EXPECT_FALSE(platform::CreateMachine(root_, *platform::OsPreset("win7-x86"), &error));
  EXPECT_NE(error.find("already exists"), std::string::npos);
  EXPECT_TRUE(fs::exists(root_ / "drive_c/keep.txt"));

  // The last argument allows replacement. The old drive contents go with the old specification, so
  // keep.txt disappears and the machine is now 32-bit.
  ASSERT_TRUE(platform::CreateMachine(root_, *platform::OsPreset("win7-x86"), &error, true)) << error;
  EXPECT_FALSE(fs::exists(root_ / "drive_c/keep.txt"));
  EXPECT_FALSE(platform::LoadMachine(root_, &error)->Spec().is64Bit);
}

TEST_F(MachineFolder, LoadErrorsAreOneLineNamingTheFolder) {
  std::string error;
  EXPECT_FALSE(platform::LoadMachine(root_ / "missing", &error));
  EXPECT_NE(error.find((root_ / "missing").string()), std::string::npos);
  EXPECT_EQ(error.find('\n'), std::string::npos);

  for (const char* bad :
       {"Major=six", "Architecture=arm", "Dpi=0", "TimeScale=-1", "UserName=a\\b", "garbage"}) {
    SCOPED_TRACE(bad);
    std::ofstream(root_ / "machine.ini") << "[Machine]\nOs=x\n" << bad << "\n";
    EXPECT_FALSE(platform::LoadMachine(root_, &error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  }
}

TEST(KnownFolders, DependOnVersionAndProcessWidth) {
  using platform::KnownFolder;
  // The width matters only on 64-bit Windows: ProgramFiles differs between 32 and 64 on win10-x64,
  // while on win7-x86 SystemX86 is simply System32.
  struct Case {
    const char* os;
    KnownFolder folder;
    int bits;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"win10-x64", KnownFolder::ProgramFiles, 32, L"C:\\Program Files (x86)"},
      {"win10-x64", KnownFolder::ProgramFiles, 64, L"C:\\Program Files"},
      {"win7-x86", KnownFolder::ProgramFiles, 32, L"C:\\Program Files"},
      {"win7-x64-sp1", KnownFolder::SystemX86, 32, L"C:\\Windows\\SysWOW64"},
      {"win7-x86", KnownFolder::SystemX86, 32, L"C:\\Windows\\System32"},
      {"win7-x64-sp1", KnownFolder::CommonPrograms, 32,
       L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
      {"winxp-x86", KnownFolder::CommonPrograms, 32,
       L"C:\\Documents and Settings\\All Users\\Start Menu\\Programs"},
      {"winxp-x86", KnownFolder::AppData, 32, L"C:\\Documents and Settings\\User\\Application Data"},
      {"win10-x64", KnownFolder::AppData, 32, L"C:\\Users\\User\\AppData\\Roaming"},
      {"win10-x64", KnownFolder::Desktop, 32, L"C:\\Users\\User\\Desktop"},
      {"win2000-x86", KnownFolder::System, 32, L"C:\\WINNT\\System32"},
      {"nt4-x86", KnownFolder::UserProfile, 32, L"C:\\WINNT\\Profiles\\User"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.os);
    // The path is computed from the specification and width passed in, with no current machine
    // involved.
    EXPECT_EQ(platform::KnownFolderPath(*platform::OsPreset(c.os), c.folder, c.bits), c.expected);
  }
}

TEST(OsPresets, UnknownNameHasNoPreset) {
  EXPECT_FALSE(platform::OsPreset("win95"));
  // A lower bound lets presets be added without touching this test.
  EXPECT_GE(platform::OsPresetNames().size(), 10u);
}

}  // namespace
