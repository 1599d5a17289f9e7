// The removal steps alone (no window, no kvsweep): which shortcuts they look
// for, what a read-only file keeps, and configuration names that must not
// widen a deletion beyond the package's folders.
#include <algorithm>

#include "platform/files.h"
#include "tests/support/debug_log.h"
#include "tests/uninstall/installed_fixture.h"

namespace uninstall_test {
namespace {

// Runs UninstallSequence directly on the machine the fixture installed and judges it by which
// files are left, by the progress values and by the debug log. The tests first call Install(),
// then take the inputs from Inputs() and pass them to Run(), which returns once the sequence has
// finished. Two parameterised suites reuse this: one varies the desktop switch and the parent of
// the shortcut folder, the other alters the inputs between installation and removal, so only the
// removal sees the odd names.
class SequenceTest : public InstalledTest {
 protected:
  // Runs the removal; the progress values it showed.
  std::vector<int> Run(const UninstallInputs& in) {
    std::vector<int> progress;
    // The callback holds a reference to the local vector, so it may only be called while
    // Uninstall() runs.
    UninstallSequence(in, [&](int percent) { progress.push_back(percent); }).Uninstall();
    return progress;
  }
  bool LogHas(const std::string& line) {
    const auto log = test::DebugLogTexts(machine_);
    // The whole line has to be equal; a line that merely contains the text does not count.
    return std::find(log.begin(), log.end(), line) != log.end();
  }
};

struct ShortcutCase {
  const char* name;
  int desktopSwitch;
  // Folder between Programs and the shortcut folder. L"" stands for none; it is dereferenced
  // below, so it must not be null.
  const wchar_t* folderUp;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; without it a failure would print the raw bytes of the struct.
void PrintTo(const ShortcutCase& c, std::ostream* out) { *out << c.name; }

class ShortcutTest : public SequenceTest, public testing::WithParamInterface<ShortcutCase> {};

// The desktop shortcut exists in every case (with switch 0 the user made it).
TEST_P(ShortcutTest, RemovesTheProgramsShortcutsAndTheDesktopOneOnlyWhenSwitchedOn) {
  const ShortcutCase& c = GetParam();
  // The shortcut is installed whatever the case's switch says; c.desktopSwitch reaches only the
  // removal, through Inputs().
  ASSERT_NO_FATAL_FAILURE(Install({.desktopShortcut = 1, .shortcutFolderUp = c.folderUp}));
  // Without these checks a shortcut that was never installed would later pass as removed.
  for (const std::wstring& shortcut : ProgramsShortcuts())
    ASSERT_TRUE(Exists(shortcut)) << base::WideToUtf8(shortcut);
  ASSERT_TRUE(Exists(DesktopShortcut()));

  // Both switch values give the same eleven steps: leaving the desktop shortcut alone skips no
  // progress value.
  EXPECT_EQ(Run(Inputs(c.desktopSwitch)), (std::vector<int>{1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  for (const std::wstring& shortcut : ProgramsShortcuts())
    EXPECT_FALSE(Exists(shortcut)) << base::WideToUtf8(shortcut);
  // With switch 1 both sides are false here and in the log check: shortcut gone, no line. With
  // switch 0 both are true.
  EXPECT_EQ(Exists(DesktopShortcut()), c.desktopSwitch != 1);
  EXPECT_EQ(LogHas("===== m_IsDesktopShortCut == FALSE ====="), c.desktopSwitch != 1);
  const std::wstring up = *c.folderUp ? Programs() + c.folderUp + L"\\" : Programs();
  EXPECT_FALSE(Exists(up + config_.ShortcutFolderName + L"\\" + config_.AppShortcutName + L".lnk"));
  if (*c.folderUp) {
    EXPECT_FALSE(Exists(up + config_.ShortcutFolderName)) << "emptied, so removed";
    EXPECT_TRUE(Exists(up)) << "the parent folder is never removed";
  }
  EXPECT_TRUE(Exists(Programs()));
}

// The names become test name suffixes, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Switches, ShortcutTest,
                         testing::Values(ShortcutCase{"DesktopOnNoParent", 1, L""},
                                         ShortcutCase{"DesktopOffNoParent", 0, L""},
                                         ShortcutCase{"DesktopOnParent", 1, L"KVN"},
                                         ShortcutCase{"DesktopOffParent", 0, L"KVN"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceTest, AReadOnlyFileStaysWithItsFoldersAndTheRestGoes) {
  ASSERT_NO_FATAL_FAILURE(Install());
  const std::wstring locked = std::wstring(kInstallFolder) + L"Skin\\Graphite\\Locked.png";
  test::PutHostFile(Host(locked), "png");
  // Windows refuses to delete a file with this attribute, which makes one deletion fail in the
  // middle of the Skin tree.
  ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(Exists(std::wstring(kInstallFolder) + L"Skin\\Graphite\\Bar.png"));

  Run(Inputs(1));
  EXPECT_TRUE(Exists(locked));
  // Bar.png shares the folder with the locked file, so its absence shows that the deletion went on
  // after the failure.
  EXPECT_FALSE(Exists(std::wstring(kInstallFolder) + L"Skin\\Graphite\\Bar.png"));
  EXPECT_FALSE(Exists(std::wstring(kInstallFolder) + L"Skin\\Ember"));
  EXPECT_FALSE(Exists(std::wstring(kInstallFolder) + L"Language"));
  // The program itself is left to kvsweep.
  EXPECT_TRUE(Exists(kProgram));
}

// A configuration name that is empty or not a single name must not make a
// deletion reach the install folder itself or what lies above it.
struct NameCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*change)(UninstallInputs& in);
  // A path inside the install folder that has to survive the altered inputs.
  const wchar_t* kept;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class NameTest : public SequenceTest, public testing::WithParamInterface<NameCase> {};

TEST_P(NameTest, DeletesNothingOutsideTheNamedFolders) {
  const NameCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Install());
  test::PutHostFile(Host(L"C:\\Program Files (x86)\\Other\\keep.txt"), "keep");
  test::PutHostFile(Host(L"C:\\Users\\User\\AppData\\Roaming\\Other\\keep.txt"), "keep");
  UninstallInputs in = Inputs(1);
  c.change(in);
  Run(in);
  EXPECT_TRUE(Exists(c.kept)) << base::WideToUtf8(c.kept);
  EXPECT_TRUE(Exists(L"C:\\Program Files (x86)\\Other\\keep.txt"));
  EXPECT_TRUE(Exists(L"C:\\Users\\User\\AppData\\Roaming\\Other\\keep.txt"));
}

// Joined to the install folder unchecked, an empty name would give that folder itself, ".." would
// give Program Files (x86), and "..\Other" the neighbour that holds keep.txt.
INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    testing::Values(
        NameCase{"NoPluginFolder", [](UninstallInputs& in) { in.config.PluginFolderName.clear(); }, kProgram},
        NameCase{"SkinFolderAbove", [](UninstallInputs& in) { in.config.SkinFolderName = L".."; }, kProgram},
        NameCase{"LanguageFolderNested",
                 [](UninstallInputs& in) { in.config.LanguageFolderName = L"..\\Other"; }, kProgram},
        NameCase{"NoInstallFolder",
                 [](UninstallInputs& in) {
                   in.config.InstallFolderName.clear();
                   // The paths are altered along with the name, to what joining an empty name
                   // gives: the full path is Program Files plus a backslash, and the per-user
                   // folder ends in two.
                   in.config.InstallFolderFullPath = in.config.ProgramFilesFullPath + L"\\";
                   in.perUserFolder = L"C:\\Users\\User\\AppData\\Roaming\\\\";
                 },
                 L"C:\\Program Files (x86)\\KVN 72xx Audio\\Language"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace uninstall_test
