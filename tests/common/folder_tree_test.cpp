// Copying and deleting folder trees on a machine's drive C:, and finding the
// first file of a folder.
#include "common/folder_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/debug_log.h"
#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;

class FolderTree : public testing::Test {
 protected:
  fs::path Host(const std::string& relative) const { return machine_.DriveC() / relative; }

  void MakeFile(const std::string& relative, const std::string& bytes = "data") const {
    test::PutHostFile(Host(relative), bytes);
  }

  std::string Read(const std::string& relative) const { return test::ReadHostFile(Host(relative)); }

  // Every entry below `relative`, as paths relative to it ('/' separated,
  // folders ending in '/').
  std::set<std::string> Entries(const std::string& relative) const {
    std::set<std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Host(relative))) {
      const std::string path = fs::relative(entry.path(), Host(relative)).generic_string();
      entries.insert(entry.is_directory() ? path + "/" : path);
    }
    return entries;
  }

  // A package folder as the setup media has it: nested folders, an empty
  // folder and read-only entries.
  void MakeSkinSource() const {
    MakeFile("Pkg/Skin/SkinSetting.ini", "[Skin]");
    MakeFile("Pkg/Skin/Blue/Main.bmp", "blue");
    MakeFile("Pkg/Skin/Blue/Buttons/Play.bmp", "play");
    fs::create_directories(Host("Pkg/Skin/Empty"));
    SetFileAttributesW(L"C:\\Pkg\\Skin\\SkinSetting.ini", FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(L"C:\\Pkg\\Skin\\Blue", FILE_ATTRIBUTE_READONLY);
  }

  test::TestMachine machine_;
};

const std::set<std::string> kSkinEntries = {
    "SkinSetting.ini", "Blue/", "Blue/Main.bmp", "Blue/Buttons/", "Blue/Buttons/Play.bmp", "Empty/"};

// The entries moved below `folder`, with the folder itself added: for "Skin", "Blue/" becomes
// "Skin/Blue/" and "Skin/" is new.
std::set<std::string> Under(const std::string& folder, const std::set<std::string>& entries) {
  std::set<std::string> result = {folder + "/"};
  for (const std::string& entry : entries) result.insert(folder + "/" + entry);
  return result;
}

TEST_F(FolderTree, DifferentNamesCopyIntoASubFolderOfTheTarget) {
  MakeSkinSource();
  fs::create_directories(Host("Install"));
  // The last names decide where the copy goes: Skin and Install differ, so it goes to
  // Install\Skin. The backslash at the end of the source makes no difference.
  EXPECT_EQ(CopyFolderTree(L"C:\\Pkg\\Skin\\", L"C:\\Install"), 1);
  EXPECT_EQ(Entries("Install"), Under("Skin", kSkinEntries));
  EXPECT_EQ(Read("Install/Skin/Blue/Buttons/Play.bmp"), "play");
  // Read-only entries of the media become normal ones.
  EXPECT_EQ(GetFileAttributesW(L"C:\\Install\\Skin\\SkinSetting.ini"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributesW(L"C:\\Install\\Skin\\Blue"), FILE_ATTRIBUTE_DIRECTORY);
  // Only the copy loses the attribute; the source must keep it.
  EXPECT_EQ(GetFileAttributesW(L"C:\\Pkg\\Skin\\SkinSetting.ini") & FILE_ATTRIBUTE_READONLY,
            FILE_ATTRIBUTE_READONLY);
}

// Source and target both end in Plugin, so the contents go straight into the target. Without this
// rule the files would end up in Plugin\Plugin.
TEST_F(FolderTree, EqualNamesCopyStraightIntoTheTarget) {
  struct Case {
    const wchar_t* source;
    const wchar_t* target;
  };
  const Case cases[] = {
      {L"C:\\Pkg\\Plugin\\", L"C:\\Program Files\\KVN\\Plugin\\"},
      {L"C:\\Pkg\\Plugin", L"C:\\Program Files\\KVN\\Plugin"},
      {L"C:\\Pkg\\Plugin\\", L"C:\\Program Files\\KVN\\PLUGIN\\"},  // Windows names ignore case
  };
  MakeFile("Pkg/Plugin/kveffects.exe", "fx");
  MakeFile("Pkg/Plugin/Sounds/room.wav", "wav");
  for (const Case& c : cases) {
    // Cleared for each case, so that files copied by the case before cannot make this one pass.
    fs::remove_all(Host("Program Files/KVN"));
    // Always created as "Plugin": the case that asks for PLUGIN must use this folder and not make
    // a second one beside it.
    fs::create_directories(Host("Program Files/KVN/Plugin"));
    EXPECT_EQ(CopyFolderTree(c.source, c.target), 1) << c.target;
    EXPECT_EQ(Entries("Program Files/KVN"),
              (std::set<std::string>{"Plugin/", "Plugin/kveffects.exe", "Plugin/Sounds/",
                                     "Plugin/Sounds/room.wav"}))
        << c.target;
  }
}

// The existing spelling of folders and files stays, and only the contents change. The old text is
// longer than the new, so a file that was not cut to its new length would show.
TEST_F(FolderTree, CopyOverwritesFilesWhoseNamesDifferInCase) {
  MakeFile("Pkg/Language/English/Language.ini", "new");
  MakeFile("Install/Language/ENGLISH/LANGUAGE.INI", "old and longer");
  EXPECT_EQ(CopyFolderTree(L"C:\\Pkg\\Language\\", L"C:\\Install\\"), 1);
  EXPECT_EQ(Entries("Install"),
            (std::set<std::string>{"Language/", "Language/ENGLISH/", "Language/ENGLISH/LANGUAGE.INI"}));
  EXPECT_EQ(Read("Install/Language/ENGLISH/LANGUAGE.INI"), "new");
}

TEST_F(FolderTree, CopyTracesEachFolderItCreates) {
  MakeFile("Pkg/Skin/Blue/Main.bmp");
  fs::create_directories(Host("Install"));
  // Messages logged up to here are counted, so that only those of the copy are compared below.
  const size_t before = test::DebugLogTexts(machine_).size();
  CopyFolderTree(L"C:\\Pkg\\Skin\\", L"C:\\Install\\");
  const std::vector<std::string> log = test::DebugLogTexts(machine_);
  // The sub-folder is created by its parent and tried again by its own copy.
  EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(before), log.end()),
            (std::vector<std::string>{"##### Create Directory = ", "C:\\Install\\Skin", "",
                                      "##### Create Directory = ", "C:\\Install\\Skin\\Blue", "",
                                      "##### Create Directory = ", "C:\\Install\\Skin\\Blue", "",
                                      "***** Create Directory FAIL! *****"}));
}

TEST_F(FolderTree, CopyRefusals) {
  struct Case {
    const wchar_t* source;
    const wchar_t* target;
  };
  // A path needs a backslash in front of its last name. In the second case the one at the end is
  // passed over and no other is left, so the source is refused like a bare name.
  const Case cases[] = {
      {L"Skin", L"C:\\Install"},
      {L"Skin\\", L"C:\\Install"},  // only one trailing backslash is passed over
      {L"C:\\Pkg\\Skin", L"Install"},
      {L"C:\\Pkg\\Missing\\", L"C:\\Install"},
      {L"C:\\Pkg\\file.txt\\", L"C:\\Install"},  // a file, not a folder
      {nullptr, L"C:\\Install"},
  };
  MakeFile("Pkg/file.txt");
  fs::create_directories(Host("Install"));
  for (const Case& c : cases) {
    EXPECT_EQ(CopyFolderTree(c.source, c.target), 0) << (c.source ? c.source : L"(null)");
  }
  // Looks for copied files only; a folder below Install would not fail the test. One look after
  // the loop is enough, since all the valid targets are the same folder.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Host("Install"))) {
    EXPECT_TRUE(entry.is_directory()) << "copied: " << entry.path();
  }
}

TEST_F(FolderTree, CopyIntoItselfIsRefused) {
  struct Case {
    const wchar_t* source;
    const wchar_t* target;
  };
  // Besides a target inside the source, three less plain cases: the source itself in another case;
  // its parent, where the sub-folder rule leads back to the source; and a path that reaches
  // Skin\Empty only once its ".." is resolved.
  const Case cases[] = {
      {L"C:\\Pkg\\Skin\\", L"C:\\Pkg\\Skin\\Blue"},  // would give Skin\Blue\Skin\Blue\Skin...
      {L"C:\\Pkg\\Skin", L"C:\\PKG\\SKIN\\"},
      {L"C:\\Pkg\\Skin\\", L"C:\\Pkg"},  // Pkg\Skin is the source itself
      {L"C:\\Pkg\\Skin\\", L"C:\\Pkg\\Skin\\Blue\\..\\Empty\\"},
  };
  MakeSkinSource();
  for (const Case& c : cases) {
    EXPECT_EQ(CopyFolderTree(c.source, c.target), 0) << c.target;
    // Checked after each case, since a refusal that comes too late would already have left new
    // entries in the source.
    EXPECT_EQ(Entries("Pkg/Skin"), kSkinEntries) << c.target;
  }
}

TEST_F(FolderTree, EmptySourceGivesAnEmptyFolder) {
  fs::create_directories(Host("Pkg/Manual/English"));
  fs::create_directories(Host("Install/Manual"));
  // English and Manual differ, so the folder is created below the target. A copy without a single
  // file still counts as a success.
  EXPECT_EQ(CopyFolderTree(L"C:\\Pkg\\Manual\\English\\", L"C:\\Install\\Manual\\"), 1);
  EXPECT_EQ(Entries("Install"), (std::set<std::string>{"Manual/", "Manual/English/"}));
}

// The result is 1 even when something stays behind, so a caller cannot tell from it whether the
// tree is gone.
TEST_F(FolderTree, DeleteKeepsOnlyAReadOnlyFileAndTheFoldersHoldingIt) {
  MakeSkinSource();
  fs::create_directories(Host("Install"));
  for (const wchar_t* path : {L"C:\\Install\\Skin\\", L"C:\\Install\\Skin"}) {
    // Copied afresh for each spelling of the path, because the pass before has deleted the folder.
    ASSERT_EQ(CopyFolderTree(L"C:\\Pkg\\Skin\\", L"C:\\Install\\"), 1);
    // Has to come after the copy, which turns read-only entries into normal ones.
    SetFileAttributesW(L"C:\\Install\\Skin\\Blue\\Buttons\\Play.bmp", FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(DeleteFolderTree(path), 1);
    EXPECT_EQ(Entries("Install"), (std::set<std::string>{"Skin/", "Skin/Blue/", "Skin/Blue/Buttons/",
                                                         "Skin/Blue/Buttons/Play.bmp"}))
        << path;
    SetFileAttributesW(L"C:\\Install\\Skin\\Blue\\Buttons\\Play.bmp", FILE_ATTRIBUTE_NORMAL);
    // With the attribute gone, a second call finishes what the first had to leave.
    EXPECT_EQ(DeleteFolderTree(path), 1);
    EXPECT_FALSE(fs::exists(Host("Install/Skin"))) << path;
  }
}

TEST_F(FolderTree, DeleteAFileOrNothing) {
  MakeFile("Install/bee.wav");
  MakeFile("Install/keep.txt");
  // The path may name a single file, and case is ignored here as well.
  EXPECT_EQ(DeleteFolderTree(L"C:\\install\\BEE.WAV"), 1);
  EXPECT_FALSE(fs::exists(Host("Install/bee.wav")));
  // Nothing to delete: a missing path, and paths that must never reach the
  // root of the drive.
  for (const wchar_t* path :
       {L"C:\\Install\\Missing\\", L"C:\\Missing\\Deeper", L"", static_cast<LPCWSTR>(nullptr)}) {
    EXPECT_EQ(DeleteFolderTree(path), 1);
  }
  // The neighbour of the deleted file and the Windows folder show that none of these calls went
  // further up than the path it was given.
  EXPECT_EQ(Read("Install/keep.txt"), "data");
  EXPECT_TRUE(fs::is_directory(Host("Windows/System32")));
}

// Both .settings and a-folder would be listed before AudioConfig.cfg, since '.' sorts before 'A'
// and '-' before 'U'. A search that did not skip them would return one of these instead.
TEST_F(FolderTree, FirstFileInFolderSkipsFoldersAndDotNames) {
  MakeFile("AppData/KVN/.settings");
  MakeFile("AppData/KVN/_z.cfg");
  MakeFile("AppData/KVN/AudioConfig.cfg");
  MakeFile("AppData/KVN/a-folder/inner.txt");
  std::wstring name = L"untouched";
  // By upcased name, as NTFS lists: 'A' before '_', though '_' sorts before 'a' in ASCII.
  for (const wchar_t* folder : {L"C:\\AppData\\KVN\\", L"C:\\appdata\\kvn"}) {
    name.clear();
    EXPECT_EQ(FirstFileInFolder(folder, &name), 1) << folder;
    EXPECT_EQ(name, L"AudioConfig.cfg") << folder;
  }
  // With AudioConfig.cfg gone, _z.cfg is the one candidate left.
  fs::remove(Host("AppData/KVN/AudioConfig.cfg"));
  EXPECT_EQ(FirstFileInFolder(L"C:\\AppData\\KVN\\", &name), 1);
  EXPECT_EQ(name, L"_z.cfg");
}

// A file in a sub-folder does not count, as the search stays in the folder itself. When it finds
// none, the result is 0 and the caller's string keeps its old text.
TEST_F(FolderTree, FirstFileInFolderFindsNone) {
  MakeFile("Only/.hidden");
  MakeFile("Only/Sub/file.txt");
  fs::create_directories(Host("Empty"));
  for (const wchar_t* folder : {L"C:\\Only\\", L"C:\\Empty\\", L"C:\\Missing\\", L""}) {
    std::wstring name = L"untouched";
    EXPECT_EQ(FirstFileInFolder(folder, &name), 0) << folder;
    EXPECT_EQ(name, L"untouched") << folder;
  }
}

}  // namespace
