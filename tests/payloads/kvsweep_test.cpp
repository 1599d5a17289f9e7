// kvsweep as the uninstall program starts it: the real program on a fast
// machine, with a stand-in uninstall program still running from the install
// folder.
#include <filesystem>
#include <string>

#include "base/text.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "tests/daemon/daemon_fixture.h"
#include "tests/support/debug_log.h"

namespace test {
namespace {

namespace fs = std::filesystem;

// The sweeper lies outside the folder it is told to remove, while the uninstall program lies
// inside it.
constexpr const wchar_t* kSweeper = L"C:\\ProgramData\\kvsweep.exe";
constexpr const wchar_t* kFolder = L"C:\\Program Files (x86)\\KVN 72xx";
constexpr const wchar_t* kProgram = L"C:\\Program Files (x86)\\KVN 72xx\\kvremove.exe";

// The constructor lays out the drive anew for each test: an install folder with nested entries,
// and two files outside it, keep.txt and marker.exe, that have to survive. print_args under the
// uninstaller's name gives a process that can really run from that folder.
class KvsweepTest : public DaemonTest {
 protected:
  KvsweepTest() {
    fs::create_directories(machine_.DriveC() / "ProgramData");
    fs::copy_file(fs::path(KV_BIN_DIR) / "kvsweep", machine_.DriveC() / "ProgramData/kvsweep.exe");
    const fs::path folder = machine_.DriveC() / "Program Files (x86)/KVN 72xx";
    fs::create_directories(folder / "Skin/1920x1080");
    fs::copy_file(fs::path(KV_BIN_DIR) / "print_args", folder / "kvremove.exe");
    PutHostFile(folder / "AudioConfig.cfg", "[Language]\n");
    PutHostFile(folder / "Skin/1920x1080/back.bmp", "BM");
    PutHostFile(folder / "Skin/locked.bmp", "BM");
    PutHostFile(machine_.DriveC() / "Program Files (x86)/Other/keep.txt", "keep");
    PutHostFile(machine_.DriveC() / "Windows/marker.exe", "keep");
  }

  // Runs kvsweep with `arguments` and gives its exit code.
  DWORD RunSweeper(const std::wstring& arguments) {
    // CreateProcessW may write into the command line, so it gets a modifiable string. With no
    // application name passed, the program is taken from the first, quoted token.
    std::wstring line = L"\"" + std::wstring(kSweeper) + L"\" " + arguments;
    PROCESS_INFORMATION information{};
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                               &information))
        << "error " << GetLastError();
    return Finish(information);
  }

  // Serves files and folders alike; any failure to read the attributes counts as absent.
  bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

  // Only adds the quotes: after a path ending in a backslash, the closing quote would be read as
  // an escaped one.
  std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }
};

// Windows refuses to delete a read-only file or the image of a running program, so the sweep has
// to get past both before the folder can go.
TEST_F(KvsweepTest, RemovesTheRunningUninstallerAndItsFolderWithReadOnlyEntries) {
  ASSERT_TRUE(
      SetFileAttributesW(L"C:\\Program Files (x86)\\KVN 72xx\\Skin\\locked.bmp", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(
      SetFileAttributesW(L"C:\\Program Files (x86)\\KVN 72xx\\Skin\\1920x1080", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesW(kProgram, FILE_ATTRIBUTE_READONLY));

  // The uninstall program is still running when it starts kvsweep.
  std::wstring uninstall = Quoted(kProgram) + L" --sleep 5000";
  PROCESS_INFORMATION uninstaller{};
  // With kFolder as its current directory, the process holds the folder itself as well as its
  // image until it ends.
  ASSERT_TRUE(CreateProcessW(nullptr, uninstall.data(), nullptr, nullptr, FALSE, 0, nullptr, kFolder, nullptr,
                             &uninstaller));
  const DWORD code = RunSweeper(Quoted(kProgram) + L" " + Quoted(kFolder));
  // Code 0 shows that the uninstall program came to its normal end.
  EXPECT_EQ(Finish(uninstaller), 0u);

  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(Exists(kProgram));
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_TRUE(Exists(L"C:\\Program Files (x86)\\Other\\keep.txt"));
  EXPECT_TRUE(Exists(kSweeper));  // its own copy stays
  const auto log = DebugLogTexts(machine_);
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "##### kvsweep: install folder = C:\\Program Files (x86)\\KVN 72xx #####"),
            log.end());
}

// The first run removes the folder; the second finds nothing there and still has to report 0, so
// repeating a sweep is no error.
TEST_F(KvsweepTest, AnInstallFolderAlreadyGoneIsDone) {
  ASSERT_EQ(RunSweeper(Quoted(kProgram) + L" " + Quoted(kFolder)), 0u);
  EXPECT_EQ(RunSweeper(Quoted(kProgram) + L" " + Quoted(kFolder)), 0u);
}

// Command lines that must delete nothing at all.
TEST_F(KvsweepTest, HostileCommandLinesDeleteNothing) {
  const std::wstring program = Quoted(kProgram) + L" ";
  const struct {
    std::wstring arguments;
    // 1 when the line does not split into exactly two arguments, 2 when it does but one of the
    // paths is refused. The unquoted pair above falls into eight pieces, so it gives 1; an empty
    // quoted folder still counts as an argument, so it gives 2. The last three cases pair a good
    // folder with a bad program path, which must be refused as well.
    DWORD code;
  } cases[] = {
      {L"", 1},
      {Quoted(kProgram), 1},
      // A folder name with a quote in it shifts the arguments.
      {program + L"\"C:\\Program Files (x86)\\KVN\" \"C:\\Windows\"", 1},
      // Unquoted paths with blanks fall apart.
      {L"C:\\Program Files (x86)\\KVN 72xx\\kvremove.exe C:\\Program Files (x86)\\KVN 72xx", 1},
      // An escaped quote inside a path.
      {program + L"\"C:\\Program Files (x86)\\KVN\\\" 72xx\"", 2},
      {program + L"\"\"", 2},
      {program + L"\"C:\\\"", 2},
      {program + L"C:", 2},
      {program + L"\"C:\\Program Files (x86)\\KVN 72xx\\..\\Other\"", 2},
      {program + L"\"C:\\Program Files (x86)\\KVN 72xx\\.\"", 2},
      {program + L"\"KVN 72xx\"", 2},
      {program + L"\"\\Program Files (x86)\\KVN 72xx\"", 2},
      {program + L"C:\\Windows", 2},
      {program + L"c:/WINDOWS/", 2},
      {program + L"\"C:\\Windows\\System32\"", 2},
      {program + L"\"C:\\Program Files (x86)\"", 2},
      {program + L"\"C:\\Program Files\"", 2},
      {program + L"C:\\ProgramData", 2},
      {program + L"C:\\Users", 2},
      {program + L"\"D:\\KVN 72xx\"", 2},
      {L"C:\\Windows\\marker.exe " + Quoted(kFolder), 2},
      {L"C:\\ " + Quoted(kFolder), 2},
      {L"\"C:\\Program Files (x86)\\Other\" " + Quoted(kFolder), 2},
  };
  // The cases share one machine, so the files are checked after each run: a deletion is then
  // pinned on the command line that caused it.
  for (const auto& c : cases) {
    EXPECT_EQ(RunSweeper(c.arguments), c.code) << base::WideToUtf8(c.arguments);
    EXPECT_TRUE(Exists(kProgram)) << base::WideToUtf8(c.arguments);
    EXPECT_TRUE(Exists(L"C:\\Program Files (x86)\\KVN 72xx\\Skin\\1920x1080\\back.bmp"));
    EXPECT_TRUE(Exists(L"C:\\Program Files (x86)\\Other\\keep.txt"));
    EXPECT_TRUE(Exists(L"C:\\Windows\\marker.exe"));
  }
  // The whole line is compared, so a refusal of this path for another reason would not match.
  const auto log = DebugLogTexts(machine_);
  EXPECT_NE(std::find(log.begin(), log.end(), "***** kvsweep: refused path 'C:\\': drive root *****"),
            log.end());
}

}  // namespace
}  // namespace test
