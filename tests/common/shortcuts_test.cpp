// Programs-menu, manual and desktop shortcuts as the setup program makes them
// and the uninstall program removes them, on the Vista-and-later and the
// Documents-and-Settings layouts.
#include "common/shortcuts.h"

#include <algorithm>
#include <fstream>

#include "tests/common/shortcut_fixture.h"
#include "tests/support/debug_log.h"

namespace shortcut_test {
namespace {

// The tests compare these targets as link text only; nothing in this file creates the files they
// name.
constexpr const wchar_t* kPanel = L"C:\\Program Files (x86)\\KVN\\kvpanel.exe";
constexpr const wchar_t* kRemover = L"C:\\Program Files (x86)\\KVN\\kvremove.exe";
constexpr const wchar_t* kManual = L"C:\\Program Files (x86)\\KVN\\Manual\\English\\Manual.pdf";

using Shortcuts = ShortcutTest;

// The parent goes above the folder, so the programs links lie in KVN/KVN 72xx Audio, while the
// manual lies in a folder of the same name directly below Programs.
TEST_P(Shortcuts, WithAParentFolderTheManualStaysBehind) {
  // As the setup program calls them, with [Install] ShortcutFolderNameUp set.
  CreateProgramsShortcut(L"KVN 72xx Audio", kPanel, L"KVN Audio Panel", L"KVN");
  CreateProgramsShortcut(L"KVN 72xx Audio", kRemover, L"Uninstall KVN Audio", L"KVN");
  // The manual call takes no parent, which is why its link lands beside KVN and not inside it.
  CreateManualShortcut(L"KVN 72xx Audio", kManual, L"User Manual");

  EXPECT_EQ(LinkTarget(Programs() / "KVN/KVN 72xx Audio/KVN Audio Panel.lnk"), kPanel);
  EXPECT_EQ(LinkTarget(Programs() / "KVN/KVN 72xx Audio/Uninstall KVN Audio.lnk"), kRemover);
  EXPECT_EQ(LinkTarget(Programs() / "KVN 72xx Audio/User Manual.lnk"), kManual);

  // As the uninstall program calls them: all three looked for under the parent.
  DeleteProgramsShortcut(L"KVN 72xx Audio", L"KVN Audio Panel.lnk", L"KVN");
  // The create calls take the bare name and add .lnk themselves; the delete calls want the file
  // name with its extension.
  DeleteProgramsShortcut(L"KVN 72xx Audio", L"Uninstall KVN Audio.lnk", L"KVN");
  DeleteProgramsShortcut(L"KVN 72xx Audio", L"User Manual.lnk", L"KVN");
  // The second delete empties the inner folder and so removes it, but the parent KVN stays
  // although it is now empty. The third call finds no link under the parent and doesn't fall back
  // to the folder directly below Programs. In the sorted list "KVN 72xx Audio/" comes before
  // "KVN/" because a space sorts before a slash.
  EXPECT_EQ(Tree(Programs()),
            (std::vector<std::string>{"KVN 72xx Audio/", "KVN 72xx Audio/User Manual.lnk", "KVN/"}));
}

// With an empty parent the programs and manual links share one folder, so it must outlive each
// delete until its last entry is gone.
TEST_P(Shortcuts, WithoutAParentTheSharedFolderGoesWithTheLastShortcut) {
  CreateProgramsShortcut(L"KVN Audio", kPanel, L"KVN Audio Panel", L"");
  CreateProgramsShortcut(L"KVN Audio", kRemover, L"Uninstall", L"");
  CreateManualShortcut(L"KVN Audio", kManual, L"User Manual");
  EXPECT_EQ(Tree(Programs()),
            (std::vector<std::string>{"KVN Audio/", "KVN Audio/KVN Audio Panel.lnk",
                                      "KVN Audio/Uninstall.lnk", "KVN Audio/User Manual.lnk"}));

  DeleteProgramsShortcut(L"KVN Audio", L"KVN Audio Panel.lnk", L"");
  DeleteProgramsShortcut(L"KVN Audio", L"Uninstall.lnk", L"");
  EXPECT_EQ(Tree(Programs()), (std::vector<std::string>{"KVN Audio/", "KVN Audio/User Manual.lnk"}));
  DeleteProgramsShortcut(L"KVN Audio", L"User Manual.lnk", L"");
  // The last delete takes the empty folder with it but stops there: Programs itself has to remain,
  // as the next check confirms.
  EXPECT_EQ(Tree(Programs()), std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::is_directory(Programs()));
}

TEST_P(Shortcuts, AFolderHoldingOtherFilesIsKept) {
  CreateProgramsShortcut(L"KVN Audio", kPanel, L"KVN Audio Panel", L"KVN");
  // Tools is an empty folder, which shows that a mere subfolder, and not just a file, is enough to
  // keep its parent from being removed.
  std::filesystem::create_directories(Programs() / "KVN/KVN Audio/Tools");
  DeleteProgramsShortcut(L"KVN Audio", L"KVN Audio Panel.lnk", L"KVN");
  EXPECT_EQ(Tree(Programs()), (std::vector<std::string>{"KVN/", "KVN/KVN Audio/", "KVN/KVN Audio/Tools/"}));
}

TEST_P(Shortcuts, InstallingTwiceOverwritesEveryShortcut) {
  // The first round uses other targets under C:\Old, so a second round that silently kept the
  // existing links would fail the target checks below.
  CreateProgramsShortcut(L"KVN Audio", L"C:\\Old\\kvpanel.exe", L"KVN Audio Panel", L"KVN");
  CreateManualShortcut(L"KVN Audio", L"C:\\Old\\Manual.pdf", L"User Manual");
  CreateDesktopShortcut(L"C:\\Old\\kvpanel.exe", L"KVN Audio Panel");
  CreateProgramsShortcut(L"KVN Audio", kPanel, L"KVN Audio Panel", L"KVN");
  CreateManualShortcut(L"KVN Audio", kManual, L"User Manual");
  CreateDesktopShortcut(kPanel, L"KVN Audio Panel");

  EXPECT_EQ(LinkTarget(Programs() / "KVN/KVN Audio/KVN Audio Panel.lnk"), kPanel);
  EXPECT_EQ(LinkTarget(Programs() / "KVN Audio/User Manual.lnk"), kManual);
  EXPECT_EQ(LinkTarget(Desktop() / "KVN Audio Panel.lnk"), kPanel);
  // The full listing also proves that no second copy under another name was left beside the
  // replaced links.
  EXPECT_EQ(Tree(Programs()),
            (std::vector<std::string>{"KVN Audio/", "KVN Audio/User Manual.lnk", "KVN/", "KVN/KVN Audio/",
                                      "KVN/KVN Audio/KVN Audio Panel.lnk"}));
}

TEST_P(Shortcuts, DesktopShortcutLiesOnTheUsersOwnDesktop) {
  // The snapshot allows for entries the machine's desktop may already hold; the checks below then
  // count and compare relative to it.
  const auto before = Tree(Desktop());
  CreateDesktopShortcut(kPanel, L"KVN Audio Panel");
  EXPECT_EQ(LinkTarget(Desktop() / "KVN Audio Panel.lnk"), kPanel);
  EXPECT_EQ(Tree(Desktop()).size(), before.size() + 1);

  DeleteDesktopShortcut(L"KVN Audio Panel.lnk");
  EXPECT_EQ(Tree(Desktop()), before);
  EXPECT_TRUE(std::filesystem::is_directory(Desktop()));
  DeleteDesktopShortcut(L"KVN Audio Panel.lnk");  // gone already: nothing to do
  EXPECT_EQ(Tree(Desktop()), before);
}

TEST_P(Shortcuts, MissingFoldersAreCreatedAndMissingShortcutsIgnored) {
  std::filesystem::remove_all(Programs());
  std::filesystem::remove_all(Desktop());
  DeleteProgramsShortcut(L"KVN Audio", L"KVN Audio Panel.lnk", L"KVN");
  DeleteDesktopShortcut(L"KVN Audio Panel.lnk");
  // A delete must not build the folder path just to look for a link, so both folders are still
  // absent here. The create calls that follow have to make the whole chain again.
  EXPECT_FALSE(std::filesystem::exists(Programs()));
  EXPECT_FALSE(std::filesystem::exists(Desktop()));

  CreateProgramsShortcut(L"KVN Audio", kPanel, L"KVN Audio Panel", L"KVN");
  CreateDesktopShortcut(kPanel, L"KVN Audio Panel");
  EXPECT_EQ(LinkTarget(Programs() / "KVN/KVN Audio/KVN Audio Panel.lnk"), kPanel);
  EXPECT_EQ(LinkTarget(Desktop() / "KVN Audio Panel.lnk"), kPanel);
}

// With the folder name empty, the link goes into the parent, or into Programs itself when the
// parent is empty too. Deleting must then leave the holding folder alone even if it becomes empty,
// since it isn't the shortcut's own.
TEST_P(Shortcuts, AnEmptyFolderNamePutsTheShortcutOneLevelUpAndRemovesNoFolder) {
  CreateProgramsShortcut(L"", kPanel, L"KVN Audio Panel", L"KVN");
  CreateProgramsShortcut(L"", kRemover, L"Uninstall", L"");
  EXPECT_EQ(LinkTarget(Programs() / "KVN/KVN Audio Panel.lnk"), kPanel);
  EXPECT_EQ(LinkTarget(Programs() / "Uninstall.lnk"), kRemover);

  DeleteProgramsShortcut(L"", L"KVN Audio Panel.lnk", L"KVN");
  DeleteProgramsShortcut(L"", L"Uninstall.lnk", L"");
  EXPECT_EQ(Tree(Programs()), std::vector<std::string>{"KVN/"});  // the parent is never removed
  EXPECT_TRUE(std::filesystem::is_directory(Programs()));
}

TEST_P(Shortcuts, AReadOnlyShortcutIsLeftAndTraced) {
  CreateDesktopShortcut(kPanel, L"KVN Audio Panel");
  // An assertion, because without the attribute the delete would succeed and the checks below
  // would say nothing about a refused one.
  ASSERT_TRUE(SetFileAttributesW(platform::WindowsPathOf(Desktop() / "KVN Audio Panel.lnk").c_str(),
                                 FILE_ATTRIBUTE_READONLY));
  DeleteDesktopShortcut(L"KVN Audio Panel.lnk");
  EXPECT_EQ(LinkTarget(Desktop() / "KVN Audio Panel.lnk"), kPanel);
  const auto log = test::DebugLogTexts(Machine());
  // Error 5 is ERROR_ACCESS_DENIED, which DeleteFile gives for a read-only file. The failure shows
  // up in the trace, and the link above is still readable with its old target.
  EXPECT_NE(std::find(log.begin(), log.end(), "***** DeleteDesktopShortcut, DeleteFile error = 5 *****"),
            log.end());
}

// Names from the configuration that would reach outside the shortcut
// folders, and targets or paths a link cannot hold: nothing anywhere on
// drive C: is made, changed or deleted, and the refusal is traced.
struct RefusedCase {
  // Label shown by SCOPED_TRACE when a row fails.
  const char* what;
  std::wstring folder;
  std::wstring name;
  // Empty means no parent; it also decides which of the other create and delete calls the loop
  // tries with the row.
  std::wstring parent;
};

// Six climbs are enough to reach the root from either layout. On Windows 7 Programs lies five
// folders below C:, so the climbing parent would give C:\KVN\victim.lnk, and the climbing name,
// starting one level deeper in KVN, would give C:\victim.lnk. Windows drops trailing dots and
// spaces from a path component, so a folder of nothing else would name no folder of its own.
const RefusedCase kRefusedNames[] = {
    {"parent climbs", L"KVN", L"victim", L"..\\..\\..\\..\\..\\.."},
    {"folder climbs", L"..", L"victim", L""},
    {"folder descends", L"KVN\\Sub", L"victim", L""},
    {"folder with a slash", L"KVN/Sub", L"victim", L""},
    {"folder of dots and spaces", L" . .", L"victim", L""},
    {"empty name", L"KVN", L"", L""},
    {"name climbs", L"KVN", L"..\\..\\..\\..\\..\\..\\victim", L""},
    {"name of dots", L"KVN", L"..", L""},
};

TEST_P(Shortcuts, HostileNamesReachNothing) {
  // What the names would hit if they were followed: C:\victim.lnk and C:\KVN\victim.lnk.
  std::filesystem::create_directories(Machine().DriveC() / "KVN");
  std::ofstream(Machine().DriveC() / "victim.lnk") << "keep";
  std::ofstream(Machine().DriveC() / "KVN/victim.lnk") << "keep";
  // Not empty, so that deleting a (harmless) shortcut there keeps the folder.
  std::filesystem::create_directories(Programs() / "KVN");
  std::ofstream(Programs() / "KVN/keep.txt") << "keep";
  // Taken after the bait files are planted, so that losing one of them counts as a change just as
  // a new entry does.
  const auto before = Tree(Machine().DriveC());
  for (const RefusedCase& c : kRefusedNames) {
    SCOPED_TRACE(c.what);
    CreateProgramsShortcut(c.folder, kPanel, c.name, c.parent);
    DeleteProgramsShortcut(c.folder, c.name + L".lnk", c.parent);
    if (c.parent.empty()) {  // the manual shortcut has no parent, so it meets only the other names
      CreateManualShortcut(c.folder, kPanel, c.name);
    }
    // This picks the three rows whose only bad part is the name. The desktop calls take no folder,
    // so the other rows would pass them the harmless name "victim" and really create a link.
    if (c.folder == L"KVN" && c.parent.empty()) {  // a hostile shortcut name
      CreateDesktopShortcut(kPanel, c.name);
      DeleteDesktopShortcut(c.name + L".lnk");
    }
    // Checked after each row, so a failure is reported under the label of the row that caused it.
    EXPECT_EQ(Tree(Machine().DriveC()), before);
  }
  const auto log = test::DebugLogTexts(Machine());
  // The trace gives parent, folder and name in that order. Just one row has this parent, and its
  // create call must report the refusal once.
  EXPECT_EQ(
      std::count(log.begin(), log.end(),
                 "***** CreateProgramsShortcut, refused name: '..\\..\\..\\..\\..\\..' 'KVN' 'victim' *****"),
      1);
}

TEST_P(Shortcuts, TargetsAndPathsALinkCannotHoldMakeNothing) {
  const auto before = Tree(Machine().DriveC());
  // A network target is turned down by SetPath with 0x80070057, which is E_INVALIDARG. The
  // unchanged tree shows that the KVN folder isn't left behind by the failed attempt.
  CreateProgramsShortcut(L"KVN", L"\\\\server\\share\\kvpanel.exe", L"Panel", L"");
  CreateDesktopShortcut(L"C:\\bad|target.exe", L"Panel");
  // The link file's own path would reach MAX_PATH: refused before any folder is made.
  CreateProgramsShortcut(L"KVN", kPanel, std::wstring(MAX_PATH - 4, L'n'), L"Parent");
  // MAX_PATH is 260, so the name has 256 letters and .lnk brings it to 260 by itself. The limit is
  // therefore reached on both layouts, however short the folder path is.
  CreateDesktopShortcut(kPanel, std::wstring(MAX_PATH - 4, L'n'));
  EXPECT_EQ(Tree(Machine().DriveC()), before);
  const auto log = test::DebugLogTexts(Machine());
  EXPECT_NE(std::find(log.begin(), log.end(), "***** CreateProgramsShortcut, SetPath = 0x80070057 *****"),
            log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "***** CreateProgramsShortcut, path too long *****"),
            log.end());
}

// Runs each test above once per layout. LayoutName turns the dashes of the system names into
// underscores because googletest accepts only letters, digits and underscores there, so
// win7-x64-sp1 becomes win7_x64_sp1.
INSTANTIATE_TEST_SUITE_P(Layouts, Shortcuts, ::testing::ValuesIn(kLayouts), LayoutName);

}  // namespace
}  // namespace shortcut_test
