// File version records read back from a built executable and from copies of
// it whose record section was replaced or removed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/modules.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;

const fs::path kVersionedProgram = KV_BIN_DIR "/kvmachine";  // built with version 1.0.0.0

// A VS_VERSIONINFO block as our build writes it, with a chosen value.
std::string Block(WORD valueLength, const std::vector<DWORD>& fixed) {
  // The block is a 6-byte header, the key in UTF-16, padding to a multiple of four, then the
  // value. The key takes 15 * 2 + 2 = 32 bytes, so header and key end at 38 and the value starts
  // at 40. With the 13 DWORDs of Fixed() the block has 40 + 52 = 92 bytes.
  std::string key = base::WideToUtf16Le(L"VS_VERSION_INFO");
  key.append(2, '\0');
  // Holds three WORDs: block length, value length and type. The type stays 0, which marks a binary
  // value.
  std::string block(6, '\0');
  block += key;
  block.resize((block.size() + 3) & ~size_t{3}, '\0');
  block.append(reinterpret_cast<const char*>(fixed.data()), fixed.size() * sizeof(DWORD));
  // The block length is known only now, so it is patched in last. The value length is the caller's
  // claim and need not match `fixed`, which lets tests build blocks that contradict themselves.
  const WORD length = static_cast<WORD>(block.size());
  std::memcpy(block.data(), &length, 2);
  std::memcpy(block.data() + 2, &valueLength, 2);
  return block;
}

// The thirteen DWORDs of a VS_FIXEDFILEINFO in order. File and product version get the same
// numbers, each packed as two 16-bit parts per DWORD.
std::vector<DWORD> Fixed(DWORD signature, DWORD versionMS, DWORD versionLS) {
  return {signature, 0x00010000, versionMS, versionLS, versionMS, versionLS, 0x3F, 0, 0x00040004, 1, 0, 0, 0};
}

// Keeps altered copies in a temporary folder that goes away with the test. The helpers go from a
// host path to a Windows path, to the block, to the fixed record, and check the calls in between.
class VersionInfoTest : public testing::Test {
 protected:
  VersionInfoTest() : folder_(test::MakeTempFolder("kvtest-version")) {}
  ~VersionInfoTest() override { fs::remove_all(folder_); }

  // A copy of the versioned program with its record section replaced by
  // `section`, or removed when there is none. Returns its host path.
  fs::path Crafted(const std::string& name, const std::optional<std::string>& section) {
    const fs::path copy = folder_ / name;
    // Works on a copy so the built program stays intact. The copy fails if the name exists, so
    // each call within a test needs its own name.
    fs::copy_file(kVersionedProgram, copy);
    std::string command = "objcopy ";
    if (section) {
      const fs::path contents = folder_ / (name + ".section");
      // The temporary stream closes with this statement; objcopy must find the complete contents
      // when it runs.
      std::ofstream(contents, std::ios::binary) << *section;
      command += "--update-section .kv_version='" + contents.string() + "'";
    } else {
      command += "--remove-section .kv_version";
    }
    command += " '" + copy.string() + "' 2>/dev/null";
    // objcopy's own messages are discarded, so its exit status is what shows a failure. The test
    // fails here instead of going on quietly with an unaltered copy.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return copy;
  }

  fs::path Written(const std::string& name, const std::string& bytes) {
    // Closed at the end of the statement, so the bytes are on disk before the path is returned.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return folder_ / name;
  }

  // The whole block of `file`; empty with the error in `error` on failure.
  static std::string ReadHostBlock(const fs::path& hostFile, DWORD* error = nullptr) {
    return ReadBlock(platform::WindowsPathOf(hostFile), error);
  }
  static std::string ReadBlock(const std::wstring& file, DWORD* error = nullptr) {
    // Starts non-zero to show that the size call resets it, on failure as well.
    DWORD handle = 77;
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    // Taken right after the size call, before another call can replace it. It describes that call
    // only, not the read below.
    if (error) *error = GetLastError();
    if (size == 0) return {};
    // The buffer has exactly the reported size, so size and content must agree.
    std::string block(size, '\0');
    EXPECT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, block.data()));
    return block;
  }

  // VerQueryValueW returns a pointer into the block, not a copy. The record is copied out so the
  // result outlives the block, which callers often pass as a temporary. If the length is wrong,
  // the result stays all zero.
  static VS_FIXEDFILEINFO FixedOf(const std::string& block) {
    VS_FIXEDFILEINFO info{};
    LPVOID value = nullptr;
    UINT length = 0;
    EXPECT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
    EXPECT_EQ(length, sizeof info);
    if (length == sizeof info) std::memcpy(&info, value, sizeof info);
    return info;
  }

  static DWORD HostSizeError(const fs::path& hostFile) {
    return SizeError(platform::WindowsPathOf(hostFile));
  }
  static DWORD SizeError(const std::wstring& file) {
    DWORD error = ERROR_SUCCESS;
    // Also checks that the size was 0, so an expected error cannot come along with data.
    EXPECT_EQ(ReadBlock(file, &error), "");
    return error;
  }

  fs::path folder_;
};

TEST_F(VersionInfoTest, ReadsTheRecordOfABuiltExecutable) {
  ASSERT_TRUE(fs::exists(kVersionedProgram)) << "kvmachine must be built before this test";
  const std::wstring file = platform::WindowsPathOf(kVersionedProgram);
  // A host file outside the simulated drives gets a path with this prefix, which the version
  // functions accept like any other.
  ASSERT_EQ(file.rfind(L"\\\\?\\unix\\", 0), 0u);
  const std::string block = ReadBlock(file);
  // 40 bytes of header, key and padding plus the 52-byte record.
  ASSERT_EQ(block.size(), 92u);
  const VS_FIXEDFILEINFO info = FixedOf(block);
  EXPECT_EQ(info.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(info.dwStrucVersion, 0x00010000u);
  EXPECT_EQ(info.dwFileVersionMS, 0x00010000u);  // 1.0
  EXPECT_EQ(info.dwFileVersionLS, 0u);           // .0.0
  EXPECT_EQ(info.dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(info.dwFileType, 1u);  // an application
}

TEST_F(VersionInfoTest, ReadsAnInstalledCopyByItsWindowsPath) {
  test::TestMachine machine("win7-x64-sp1");
  const fs::path folder = machine.DriveC() / "Program Files" / "KVN";
  fs::create_directories(folder);
  fs::copy_file(Crafted("kvpanel.exe", Block(52, Fixed(VS_FFI_SIGNATURE, 0x00020005, 0x00010007))),
                folder / "kvpanel.exe");
  // The case differs from the created folders and file throughout.
  const VS_FIXEDFILEINFO info = FixedOf(ReadBlock(L"c:\\program files\\kvn\\KVPANEL.EXE"));
  EXPECT_EQ(info.dwFileVersionMS, 0x00020005u);
  EXPECT_EQ(info.dwFileVersionLS, 0x00010007u);
}

TEST_F(VersionInfoTest, TheRecordIsPassedOnAsStoredForTheCallerToJudge) {
  // Windows does not check the signature either; callers do.
  const VS_FIXEDFILEINFO info = FixedOf(ReadHostBlock(Crafted("wrong", Block(52, Fixed(0x12345678, 3, 4)))));
  EXPECT_EQ(info.dwSignature, 0x12345678u);
  EXPECT_EQ(info.dwFileVersionMS, 3u);

  // The block's own length counts, not the section's.
  std::string padded = Block(52, Fixed(VS_FFI_SIGNATURE, 1, 2));
  // The section grows to 104 bytes while the length inside the block still says 92.
  padded.append(12, '\0');
  EXPECT_EQ(ReadHostBlock(Crafted("padded", padded)).size(), 92u);
}

TEST_F(VersionInfoTest, ABlockWithoutValueGivesAnEmptyRootValue) {
  // Only header, key and padding remain: 40 bytes.
  const std::string block = ReadHostBlock(Crafted("empty", Block(0, {})));
  ASSERT_EQ(block.size(), 40u);
  LPVOID value = nullptr;
  // A non-zero start shows that the call really writes the zero length while still succeeding.
  UINT length = 99;
  EXPECT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
  EXPECT_EQ(length, 0u);
}

TEST_F(VersionInfoTest, DamagedOrMissingRecords) {
  const std::string whole = Block(52, Fixed(VS_FFI_SIGNATURE, 1, 0));
  // The stored length says 92 but only 50 bytes are there; the next case cannot hold even the
  // 6-byte header.
  EXPECT_EQ(HostSizeError(Crafted("truncated", whole.substr(0, 50))), ERROR_INVALID_DATA);
  EXPECT_EQ(HostSizeError(Crafted("tiny", whole.substr(0, 4))), ERROR_INVALID_DATA);
  std::string shortLength = whole;
  // Replaces the low byte of 92; the high byte is already 0, so the length becomes 4.
  shortLength[0] = 4;  // wLength below the header's own size
  EXPECT_EQ(HostSizeError(Crafted("short", shortLength)), ERROR_INVALID_DATA);
  // A sound program without the section counts as lacking the resource type, not as damaged.
  EXPECT_EQ(HostSizeError(Crafted("removed", std::nullopt)), ERROR_RESOURCE_TYPE_NOT_FOUND);

  // A value longer than its block is found when the value is asked for.
  const std::string block = ReadHostBlock(Crafted("overlong", Block(200, Fixed(VS_FFI_SIGNATURE, 1, 0))));
  ASSERT_EQ(block.size(), 92u);
  LPVOID value = nullptr;
  UINT length = 0;
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(VerQueryValueW(block.data(), L"\\", &value, &length));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

TEST_F(VersionInfoTest, FilesThatAreNoExecutableOfOurs) {
  EXPECT_EQ(
      HostSizeError(Written("readme.txt", "just text, long enough to be more than an ELF identification")),
      ERROR_BAD_EXE_FORMAT);
  EXPECT_EQ(HostSizeError(Written("empty.exe", "")), ERROR_BAD_EXE_FORMAT);
  std::ifstream program(kVersionedProgram, std::ios::binary);
  // The first 4096 bytes keep a valid ELF header, but the section table it points to is cut off,
  // so the magic alone does not make a file acceptable.
  std::string head(4096, '\0');
  program.read(head.data(), static_cast<std::streamsize>(head.size()));
  EXPECT_EQ(HostSizeError(Written("cut.exe", head)), ERROR_BAD_EXE_FORMAT);
}

TEST_F(VersionInfoTest, FileErrors) {
  EXPECT_EQ(HostSizeError(folder_ / "missing.exe"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(HostSizeError(folder_ / "missing" / "x.exe"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(HostSizeError(folder_), ERROR_ACCESS_DENIED);
  // An empty name is refused as a parameter instead of being looked up, and so is a null one.
  EXPECT_EQ(SizeError(L""), ERROR_INVALID_PARAMETER);
  DWORD handle = 5;
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetFileVersionInfoSizeW(nullptr, &handle), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(handle, 0u);
  char buffer[128];
  // The reading call reports file errors itself, without a size call before it.
  EXPECT_FALSE(GetFileVersionInfoW(platform::WindowsPathOf(folder_ / "missing.exe").c_str(), 0, sizeof buffer,
                                   buffer));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(VersionInfoTest, ShortBuffersGetWhatFitsAndStayConsistent) {
  const std::wstring file = platform::WindowsPathOf(kVersionedProgram);
  // Exactly 50 bytes, so that a read past them would be caught by the sanitizers.
  std::vector<char> part(50);
  ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(part.size()), part.data()));
  WORD length = 0;
  std::memcpy(&length, part.data(), 2);
  // The stored 92 is lowered to the copied size, so that later queries stay within the caller's
  // buffer. The record would end at 92, beyond these 50 bytes, and the query below must refuse it.
  EXPECT_EQ(length, 50u);
  LPVOID value = nullptr;
  UINT valueLength = 0;
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(VerQueryValueW(part.data(), L"\\", &value, &valueLength));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);

  std::string roomy(200, '#');
  ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(roomy.size()), roomy.data()));
  // Only the 92 bytes of the block are written; the other 108 keep their filler.
  EXPECT_EQ(roomy.substr(92), std::string(108, '#'));

  // Four bytes cannot take even the block's 6-byte header, so this fails where the 50-byte buffer
  // got a shortened copy.
  char tiny[4];
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(GetFileVersionInfoW(file.c_str(), 0, sizeof tiny, tiny));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_FALSE(GetFileVersionInfoW(file.c_str(), 0, 100, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(VersionInfoTest, OnlyTheRootBlockIsKept) {
  const std::string block = ReadHostBlock(kVersionedProgram);
  ASSERT_FALSE(block.empty());
  LPVOID value = nullptr;
  UINT length = 0;
  // These spellings all name the root, whose value is the 52-byte fixed record.
  for (const wchar_t* root : {L"\\", L"", L"\\\\"}) {
    EXPECT_TRUE(VerQueryValueW(block.data(), root, &value, &length)) << root;
    EXPECT_EQ(length, 52u) << root;
  }
  // Blocks carry no translation or string tables, so callers asking for those must be ready for
  // this error.
  for (const wchar_t* path : {L"\\VarFileInfo\\Translation", L"\\StringFileInfo\\040904B0\\FileVersion"}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(VerQueryValueW(block.data(), path, &value, &length)) << path;
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND) << path;
  }
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(VerQueryValueW(nullptr, L"\\", &value, &length));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(VerQueryValueW(block.data(), L"\\", nullptr, &length));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
