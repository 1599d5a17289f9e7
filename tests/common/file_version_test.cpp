/*
 * Checks the dotted version text that GetFileVersionText reads from a file, its result codes, and
 * that the buffer stays as it was when no text is produced. Block lays out a version block in
 * memory, WithVersionSection puts it into a copy of kvmachine, and the test reads that copy
 * through a path made by UnixPath. The copies live in folder_, which TearDown removes.
 */
#include "common/file_version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/text.h"
#include "tests/support/test_machine.h"

namespace fs = std::filesystem;

namespace {

std::wstring UnixPath(const fs::path& host) { return L"\\\\?\\unix\\" + base::Utf8ToWide(host.string()); }

class FileVersionText : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(folder_); }

  // A copy of a real executable whose version section holds `section`.
  std::wstring WithVersionSection(const std::string& name, const std::string& section) {
    const fs::path binary = folder_ / name;
    const fs::path data = folder_ / (name + ".section");
    std::ofstream(data, std::ios::binary) << section;
    // kvmachine has a version section of its own, so that one is removed before the new one is
    // added.
    const std::string command =
        "objcopy --remove-section=.kv_version --add-section .kv_version=" + data.string() + " " +
        std::string(KV_BIN_DIR) + "/kvmachine " + binary.string();
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return UnixPath(binary);
  }

  // A version block as our build lays it out, with the given fixed-record words.
  static std::string Block(uint32_t signature, uint32_t versionMs, uint32_t versionLs,
                           uint16_t valueLength = 52) {
    // A 40-byte head and the 52-byte fixed record. The key takes bytes 6 to 35, its NUL ends at
    // 38, and the record starts at the next multiple of four, 40.
    std::string block(92, '\0');
    const auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&block[at], &v, 2); };
    const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&block[at], &v, 4); };
    put16(0, 92);
    put16(2, valueLength);
    const std::u16string key = u"VS_VERSION_INFO";
    std::memcpy(&block[6], key.data(), key.size() * 2);
    put32(40, signature);
    put32(48, versionMs);
    put32(52, versionLs);
    return block;
  }

  test::TestMachine machine_;
  fs::path folder_ = test::MakeTempFolder("kvtest-version");
};

TEST_F(FileVersionText, OurExecutableCarriesItsVersion) {
  WCHAR out[32] = L"";
  EXPECT_EQ(GetFileVersionText(UnixPath(fs::path(KV_BIN_DIR) / "kvmachine").c_str(), out), 0);
  EXPECT_STREQ(out, L"1.0.0.0");
}

TEST_F(FileVersionText, ResultCodes) {
  struct Case {
    const char* name;
    std::string section;
    int result;
    const wchar_t* text;  // what `out` holds afterwards
  };
  // The high half of each word comes first: (3 << 16) | 40000 gives "3.40000". A wrong signature
  // still returns 0, so the result alone does not prove that there is a text.
  const Case cases[] = {
      {"full", Block(0xFEEF04BD, (65535u << 16) | 2, (3u << 16) | 40000), 0, L"65535.2.3.40000"},
      {"wrong-signature", Block(0x12345678, 0x00010002, 0x00030004), 0, L"untouched"},
      {"empty-root", Block(0xFEEF04BD, 0x00010002, 0x00030004, 0), 4, L"untouched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WCHAR out[32] = L"untouched";
    EXPECT_EQ(GetFileVersionText(WithVersionSection(c.name, c.section).c_str(), out), c.result);
    EXPECT_STREQ(out, c.text);
  }
}

TEST_F(FileVersionText, FileWithoutVersionGivesOne) {
  std::ofstream(folder_ / "plain.txt") << "no version here";
  WCHAR out[32] = L"untouched";
  EXPECT_EQ(GetFileVersionText(UnixPath(folder_ / "plain.txt").c_str(), out), 1);
  EXPECT_EQ(GetFileVersionText(L"C:\\missing.exe", out), 1);
  EXPECT_STREQ(out, L"untouched");
}

}  // namespace
