// Payloads carried by this test program (tests/fixtures/fixtures.cmake: the
// resource holder program as "APP" 107 and an empty "EMPTY" 1) written onto a
// machine, and the single-file and folder-path helpers.
#include "common/payload_files.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/wow64.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/process.h"
#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHolder = KV_BIN_DIR "/resource_holder";

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Payload(const void* bytes, DWORD size) {
  return std::string(static_cast<const char*>(bytes), size);
}

TEST(LoadPayload, GivesTheEmbeddedProgram) {
  DWORD size = 0;
  const void* bytes = LoadPayload(L"APP", 107, &size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_TRUE(Payload(bytes, size) == test::ReadHostFile(kHolder));
  // The same bytes every time: the pointer lives as long as the process.
  DWORD again = 0;
  EXPECT_EQ(LoadPayload(L"app", 107, &again), bytes);
  EXPECT_EQ(again, size);
  EXPECT_EQ(LoadPayload(L"APP", 107, nullptr), bytes);
}

TEST(LoadPayload, MissingEmptyOrOutOfRangeGivesNull) {
  struct Case {
    const wchar_t* type;
    int id;
  };
  const Case cases[] = {
      {L"DRIVER", 103},  // type not carried
      {L"APP", 108},     // id not carried
      {L"EMPTY", 1},     // carried, but empty
      {L"APP", 107 + 0x10000}, {L"APP", 0}, {L"APP", -1},
  };
  for (const Case& c : cases) {
    DWORD size = 99;
    EXPECT_EQ(LoadPayload(c.type, c.id, &size), nullptr) << c.type << " " << c.id;
    EXPECT_EQ(size, 0u) << c.type << " " << c.id;
  }
}

class PayloadFiles : public testing::Test {
 protected:
  fs::path Host(const std::string& relative) const { return machine_.DriveC() / relative; }
  test::TestMachine machine_{"win7-x64-sp1"};
};

// What the setup program does with the control application: create the
// install folder, write the payload, and later run it from there.
TEST_F(PayloadFiles, WrittenProgramIsCompleteAndRuns) {
  DWORD size = 0;
  const void* bytes = LoadPayload(L"APP", 107, &size);
  ASSERT_NE(bytes, nullptr);
  CreateDirectoryPath(L"C:\\Program Files (x86)\\KVN\\Audio\\");
  const wchar_t* path = L"C:\\Program Files (x86)\\KVN\\Audio\\holder.exe";
  ASSERT_EQ(WritePayloadFile(path, bytes, size), 0);

  const fs::path written = Host("Program Files (x86)/KVN/Audio/holder.exe");
  EXPECT_TRUE(test::ReadHostFile(written) == test::ReadHostFile(kHolder));
  std::string text;
  ASSERT_TRUE(platform::ReadFileResource(path, MAKEINTRESOURCEW(1), L"TXT", &text));
  EXPECT_EQ(text, test::ReadHostFile(KV_FIXTURES_DIR "/holder_text.txt"));

  fs::permissions(written, fs::perms::owner_exec, fs::perm_options::add);
  FILE* pipe = popen(("'" + written.string() + "' TXT 1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char chunk[256];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, got);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(out, text);
}

TEST_F(PayloadFiles, ReplacesAnExistingFileWhole) {
  WriteFile(Host("payload.bin"), std::string(5000, 'x'));
  const std::string shorter("new\0bytes", 9);
  ASSERT_EQ(WritePayloadFile(L"C:\\PAYLOAD.bin", shorter.data(), static_cast<DWORD>(shorter.size())), 0);
  EXPECT_EQ(test::ReadHostFile(Host("payload.bin")), shorter);
  ASSERT_EQ(WritePayloadFile(L"C:\\payload.bin", "", 0), 0);
  EXPECT_EQ(fs::file_size(Host("payload.bin")), 0u);
  for (const fs::directory_entry& entry : fs::directory_iterator(machine_.DriveC())) {
    EXPECT_EQ(entry.path().filename().string().find("payload.bin."), std::string::npos)
        << "left behind: " << entry;
  }
}

TEST_F(PayloadFiles, FilesThatCannotBeWritten) {
  WriteFile(Host("readonly.sys"), "old");
  SetFileAttributesW(L"C:\\readonly.sys", FILE_ATTRIBUTE_READONLY);
  WriteFile(Host("kept.sys"), "old");
  fs::create_directories(Host("Folder.sys"));
  struct Case {
    const wchar_t* path;
    const void* bytes;
    DWORD size;
    int result;
  };
  const Case cases[] = {
      {L"C:\\No Such Folder\\file.sys", "data", 4, 1},
      {L"C:\\readonly.sys", "data", 4, 1},
      {L"C:\\Folder.sys", "data", 4, 1},
      {L"C:\\bad|name.sys", "data", 4, 1},
      {L"D:\\file.sys", "data", 4, 1},
      {nullptr, "data", 4, 1},
      {L"C:\\kept.sys", nullptr, 4, 2},  // nothing to write: the file stays as it was
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WritePayloadFile(c.path, c.bytes, c.size), c.result) << (c.path ? c.path : L"(null)");
  }
  EXPECT_EQ(test::ReadHostFile(Host("readonly.sys")), "old");
  EXPECT_EQ(test::ReadHostFile(Host("kept.sys")), "old");
  EXPECT_FALSE(fs::exists(Host("No Such Folder")));
}

// A full disk, played by a small tmpfs in a child process's own mount
// namespace, so nothing outlives the test.
TEST_F(PayloadFiles, FullDiskGivesTwoAndKeepsTheOldFile) {
  fs::create_directories(Host("Small"));
  WriteFile(Host("Small/payload.bin"), "old");
  const std::string big(256 * 1024, 'p');
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", Host("Small").c_str(), "tmpfs", 0, "size=64k") != 0) {
      _exit(77);
    }
    WriteFile(Host("Small/payload.bin"), "old");
    const int result =
        WritePayloadFile(L"C:\\Small\\payload.bin", big.data(), static_cast<DWORD>(big.size()));
    const bool untouched =
        test::ReadHostFile(Host("Small/payload.bin")) == "old" &&
        std::distance(fs::directory_iterator(Host("Small")), fs::directory_iterator()) == 1;
    _exit(result * 10 + (untouched ? 1 : 0));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no permission to mount a small file system";
  EXPECT_EQ(WEXITSTATUS(status), 21);  // result 2, old file kept, no temporary left
}

// The setup program writes the driver with WOW64 redirection off; with it on,
// a 32-bit program's System32 is SysWOW64, which has no drivers folder.
TEST_F(PayloadFiles, DriverReachesTheNativeSystemFolderWithRedirectionOff) {
  platform::SetProcessBitsForTesting(32);
  const wchar_t* path = L"C:\\Windows\\System32\\drivers\\KvFilt.sys";
  EXPECT_EQ(WritePayloadFile(path, "driver", 6), 1);
  PVOID oldValue = nullptr;
  ASSERT_TRUE(DisableWow64Redirection(&oldValue));
  EXPECT_EQ(WritePayloadFile(path, "driver", 6), 0);
  RevertWow64Redirection(oldValue);
  EXPECT_EQ(test::ReadHostFile(Host("Windows/System32/drivers/KvFilt.sys")), "driver");
  EXPECT_FALSE(fs::exists(Host("Windows/SysWOW64/drivers")));
}

TEST_F(PayloadFiles, CopyOneFileOverwrites) {
  WriteFile(Host("source.cfg"), "new");
  WriteFile(Host("target.cfg"), "old and longer");
  EXPECT_TRUE(CopyOneFile(L"C:\\source.cfg", L"C:\\target.cfg"));
  EXPECT_EQ(test::ReadHostFile(Host("target.cfg")), "new");
  EXPECT_FALSE(CopyOneFile(L"C:\\missing.cfg", L"C:\\target.cfg"));
  EXPECT_EQ(test::ReadHostFile(Host("target.cfg")), "new");
}

TEST_F(PayloadFiles, CreateDirectoryPathCreatesUpToTheLastBackslash) {
  struct Case {
    const wchar_t* path;
    const char* deepest;  // the deepest folder that must exist afterwards
    const char* absent;   // and the one that must not
  };
  const Case cases[] = {
      {L"C:\\One\\Two\\Three\\", "One/Two/Three", nullptr},
      {L"C:\\A\\B\\C", "A/B", "A/B/C"},
      {L"C:\\One\\Two\\Four\\", "One/Two/Four", nullptr},  // existing levels are passed over
      {L"C:\\file.txt\\Sub\\", nullptr, "file.txt/Sub"},   // a file in the way stops the levels below
      {L"NoBackslash", nullptr, "NoBackslash"},
  };
  WriteFile(Host("file.txt"), "x");
  for (const Case& c : cases) {
    CreateDirectoryPath(c.path);
    if (c.deepest) {
      EXPECT_TRUE(fs::is_directory(Host(c.deepest))) << c.path;
    }
    if (c.absent) {
      EXPECT_FALSE(fs::exists(Host(c.absent))) << c.path;
    }
  }
  CreateDirectoryPath(nullptr);
}

}  // namespace
