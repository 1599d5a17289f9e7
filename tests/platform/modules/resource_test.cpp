// Resources embedded at build time (tests/fixtures/fixtures.cmake) and read
// back: from this test program's own image, from other files, and by the
// resource holder program reading itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/modules.h"
#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHolder = KV_BIN_DIR "/resource_holder";
const fs::path kFixtures = KV_FIXTURES_DIR;

// The bytes of one of this program's resources, or nullopt with last-error.
std::optional<std::string> OwnResource(LPCWSTR name, LPCWSTR type) {
  // A null module means the running program itself. The steps go from find to load to lock, and
  // the size is asked for separately, so contents with NUL bytes survive the copy. The first
  // failing step ends the function, leaving its error for GetLastError.
  const HRSRC resource = FindResourceW(nullptr, name, type);
  if (!resource) return std::nullopt;
  const void* bytes = LockResource(LoadResource(nullptr, resource));
  if (!bytes) return std::nullopt;
  return std::string(static_cast<const char*>(bytes), SizeofResource(nullptr, resource));
}

// The exit code stays -1 when the command could not be started or did not exit normally, for
// example when a signal ended it.
struct CommandResult {
  int exitCode = -1;
  std::string out;
};

// Runs a shell command and collects its standard output. Standard error is not captured unless the
// command itself adds 2>&1.
CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char chunk[4096];
  // Reads to the end of output before pclose, so a command that writes more than the pipe holds
  // can finish.
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) result.out.append(chunk, got);
  // pclose returns a wait status, not an exit code, so it has to be unpacked.
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(OwnResources, AnotherTargetsProgramIsCarriedByteForByte) {
  const std::optional<std::string> payload = OwnResource(MAKEINTRESOURCEW(107), L"APP");
  ASSERT_TRUE(payload) << GetLastError();
  const std::string holder = test::ReadHostFile(kHolder);
  // Makes sure the comparison is not between two empty or stunted files.
  ASSERT_GT(holder.size(), 1000u);
  // Compared inside EXPECT_TRUE so that a failure prints the two sizes instead of two whole
  // binaries.
  EXPECT_TRUE(*payload == holder) << "sizes " << payload->size() << " and " << holder.size();
}

TEST(OwnResources, TwoIdsOfOneTypeKeepTheirOwnBytes) {
  // A missing resource compares unequal to any file contents, because nullopt never equals a
  // string.
  EXPECT_EQ(OwnResource(MAKEINTRESOURCEW(1), L"TXT"), test::ReadHostFile(kFixtures / "first.txt"));
  EXPECT_EQ(OwnResource(MAKEINTRESOURCEW(2), L"TXT"),
            test::ReadHostFile(kFixtures / "second.txt"));  // ID 02 in the build
}

TEST(OwnResources, SpellingsOfOneResourceGiveOneHandle) {
  const HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(107), L"APP");
  ASSERT_NE(resource, nullptr);
  // An id may be spelled as '#' and decimal digits, leading zeros included, and the type matches
  // without regard to case. All spellings must lead to the same handle.
  EXPECT_EQ(FindResourceW(nullptr, L"#107", L"app"), resource);
  EXPECT_EQ(FindResourceW(nullptr, L"#00107", L"App"), resource);
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(107), L"#0"), nullptr);  // "#0" is type id 0
  // The data stays where it is for the life of the process.
  EXPECT_EQ(LoadResource(nullptr, resource), LoadResource(nullptr, FindResourceW(nullptr, L"#107", L"APP")));
}

TEST(OwnResources, EmptyFileGivesAnEmptyResource) {
  const HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(1), L"EMPTY");
  ASSERT_NE(resource, nullptr) << GetLastError();
  EXPECT_EQ(SizeofResource(nullptr, resource), 0u);
  // The pointer is non-null even for zero bytes, which lets callers tell an empty resource from a
  // missing one.
  EXPECT_NE(LockResource(LoadResource(nullptr, resource)), nullptr);
}

TEST(OwnResources, MissingResourcesAndBadNames) {
  struct Case {
    const char* what;
    HMODULE module;
    LPCWSTR name;
    LPCWSTR type;
    DWORD error;
  };
  // An unknown type is reported ahead of the name, and a known type without that name gives the
  // name error. A malformed '#' spelling is an invalid parameter instead of a miss; 65536 is the
  // first number that no longer fits in 16 bits. The type "APP.107" matters because sections are
  // named like .kv_res.APP.107: a dot in the type must not reach one of them.
  const Case cases[] = {
      {"unknown type", nullptr, MAKEINTRESOURCEW(107), L"NOPE", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"numeric type", nullptr, MAKEINTRESOURCEW(107), MAKEINTRESOURCEW(10), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"empty type", nullptr, MAKEINTRESOURCEW(107), L"", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"type with a dot", nullptr, MAKEINTRESOURCEW(1), L"APP.107", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"type starting with a digit", nullptr, MAKEINTRESOURCEW(1), L"107", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"unknown id", nullptr, MAKEINTRESOURCEW(108), L"APP", ERROR_RESOURCE_NAME_NOT_FOUND},
      {"id of another type", nullptr, MAKEINTRESOURCEW(2), L"APP", ERROR_RESOURCE_NAME_NOT_FOUND},
      {"string name", nullptr, L"MAIN", L"APP", ERROR_RESOURCE_NAME_NOT_FOUND},
      {"digits as a string name", nullptr, L"107", L"APP", ERROR_RESOURCE_NAME_NOT_FOUND},
      {"null name", nullptr, nullptr, L"APP", ERROR_RESOURCE_NAME_NOT_FOUND},
      {"'#' alone", nullptr, L"#", L"APP", ERROR_INVALID_PARAMETER},
      {"'#' with a letter", nullptr, L"#10a", L"APP", ERROR_INVALID_PARAMETER},
      {"'#' past 16 bits", nullptr, L"#65536", L"APP", ERROR_INVALID_PARAMETER},
      {"another module", GetModuleHandleW(L"kernel32"), MAKEINTRESOURCEW(107), L"APP",
       ERROR_RESOURCE_DATA_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Each case starts with a cleared error, so a code left by the case before cannot satisfy the
    // check.
    SetLastError(0);
    EXPECT_EQ(FindResourceW(c.module, c.name, c.type), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST(OwnResources, ForeignHandlesAreRefused) {
  // Gives a readable, non-null address that is no resource, so a mere null check would not be
  // enough to refuse it.
  int notAResource = 0;
  const HRSRC bogus = reinterpret_cast<HRSRC>(&notAResource);
  for (const HRSRC handle : {bogus, HRSRC{nullptr}}) {
    SetLastError(0);
    EXPECT_EQ(LoadResource(nullptr, handle), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Cleared again because LoadResource has just left the same code that SizeofResource is
    // expected to set.
    SetLastError(0);
    EXPECT_EQ(SizeofResource(nullptr, handle), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  EXPECT_EQ(LockResource(nullptr), nullptr);
}

TEST(OwnResources, StandardToolsShowThem) {
  if (RunCommand("command -v readelf >/dev/null").exitCode != 0) GTEST_SKIP() << "readelf is not installed";
  // Resolved here, since inside the readelf process /proc/self/exe would name readelf.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const CommandResult sections = RunCommand("readelf -SW '" + self + "'");
  // The spaces on both sides make this a match of the whole section name in the listing.
  EXPECT_NE(sections.out.find(" .kv_res.APP.107 "), std::string::npos);
  EXPECT_NE(sections.out.find(" .kv_res.TXT.2 "), std::string::npos);
  const CommandResult ids = RunCommand("readelf -p .kv_res.TXT '" + self + "'");
  // The section named after the type lists its ids as strings; readelf prints each one after its
  // bracketed offset.
  EXPECT_NE(ids.out.find("]  1\n"), std::string::npos) << ids.out;
  EXPECT_NE(ids.out.find("]  2\n"), std::string::npos) << ids.out;
}

TEST(ResourceHolder, ReadsItsOwnResourceWhenRun) {
  // The holder carries a different text under TXT 1 than this test program does, so the output
  // also shows which image was read.
  const CommandResult found = RunCommand("'" + kHolder.string() + "' TXT 1");
  EXPECT_EQ(found.exitCode, 0);
  EXPECT_EQ(found.out, test::ReadHostFile(kFixtures / "holder_text.txt"));
  // The holder prints the error number: 1814 is ERROR_RESOURCE_NAME_NOT_FOUND for a missing id,
  // and 1813 is ERROR_RESOURCE_TYPE_NOT_FOUND for a missing type.
  EXPECT_EQ(RunCommand("'" + kHolder.string() + "' TXT 2 2>&1").out, "1814\n");
  EXPECT_EQ(RunCommand("'" + kHolder.string() + "' APP 107 2>&1").out, "1813\n");
}

// Each test gets a fresh test machine whose drive C: is a host folder, so files placed through
// DriveC() can be opened by Windows path.
class FileResources : public testing::Test {
 protected:
  test::TestMachine machine_;
};

TEST_F(FileResources, ReadsAnotherProgramByItsWindowsPath) {
  fs::create_directories(machine_.DriveC() / "Tools");
  fs::copy_file(kHolder, machine_.DriveC() / "Tools" / "holder.exe");
  std::string bytes;
  // The folder, the file name and the type are all spelled in a different case than they were
  // created with.
  ASSERT_TRUE(platform::ReadFileResource(L"C:\\tools\\HOLDER.EXE", MAKEINTRESOURCEW(1), L"txt", &bytes))
      << GetLastError();
  EXPECT_EQ(bytes, test::ReadHostFile(kFixtures / "holder_text.txt"));
}

TEST_F(FileResources, FilesThatCannotServe) {
  std::ofstream(machine_.DriveC() / "notes.txt") << "not a program";
  fs::copy_file(KV_BIN_DIR "/kvmachine", machine_.DriveC() / "kvmachine.exe");
  fs::create_directories(machine_.DriveC() / "Folder.exe");
  struct Case {
    const wchar_t* file;
    DWORD error;
  };
  // A missing file, a missing folder, a file that is no program and a folder each have their own
  // error. The last case is a sound program, so the search gets as far as the resource type.
  const Case cases[] = {
      {L"C:\\missing.exe", ERROR_FILE_NOT_FOUND},
      {L"C:\\No Folder\\missing.exe", ERROR_PATH_NOT_FOUND},
      {L"C:\\notes.txt", ERROR_BAD_EXE_FORMAT},
      {L"C:\\Folder.exe", ERROR_ACCESS_DENIED},
      {L"C:\\kvmachine.exe", ERROR_RESOURCE_TYPE_NOT_FOUND},  // a program without resources
  };
  for (const Case& c : cases) {
    // Set anew for each case to show that the output string is written only on success.
    std::string bytes = "untouched";
    SetLastError(0);
    EXPECT_FALSE(platform::ReadFileResource(c.file, MAKEINTRESOURCEW(1), L"TXT", &bytes)) << c.file;
    EXPECT_EQ(GetLastError(), c.error) << c.file;
    EXPECT_EQ(bytes, "untouched");
  }
}

}  // namespace
