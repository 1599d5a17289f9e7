// Links from elsewhere: damaged or hostile files are refused cleanly and leave
// the object as it was; well-formed links written by other programs (ANSI
// strings, item-ID lists, extra data blocks) are read.
#include <cstdint>
#include <random>

#include "platform/last_error.h"
#include "platform/shell.h"
#include "tests/platform/shell/shell_link_fixture.h"

namespace shell_test {
namespace {

using platform::ShellLink;
using namespace std::string_literals;

void Put32(std::string& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string Le16(uint32_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }
std::string Le32(uint32_t value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }

class LinkDamageTest : public ShellLinkTest {
 protected:
  void SetUp() override {
    ShellLink made;
    ASSERT_EQ(made.SetPath(L"C:\\KVN\\kvpanel.exe"), S_OK);
    ASSERT_EQ(made.SetArguments(L"-boot"), S_OK);
    ASSERT_EQ(made.Save(L"C:\\good.lnk"), S_OK);
    good_ = HostRead(DriveC() / "good.lnk");
    ASSERT_EQ(link_.Load(L"C:\\good.lnk"), S_OK);
  }

  // Loads `bytes` into the test's link, which already holds the good one.
  HRESULT LoadBytes(const std::string& bytes) {
    PutFile("bad.lnk", bytes);
    SetLastError(0);
    return link_.Load(L"C:\\bad.lnk");
  }

  void ExpectRefused(const std::string& bytes) {
    EXPECT_EQ(LoadBytes(bytes), E_FAIL);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(link_.GetPath(), L"C:\\KVN\\kvpanel.exe");
    EXPECT_EQ(link_.GetArguments(), L"-boot");
  }

  std::string good_;
  ShellLink link_;
};

// Where the fields of the good link lie: the header is 0x4C bytes, the
// LinkInfo follows it.
constexpr size_t kFlags = 0x14;
constexpr size_t kInfo = 0x4C;

TEST_F(LinkDamageTest, EveryTruncationIsRefused) {
  for (size_t size = 0; size < good_.size(); ++size) {
    SCOPED_TRACE(size);
    ExpectRefused(good_.substr(0, size));
  }
}

TEST_F(LinkDamageTest, HostileFieldsAreRefused) {
  const uint32_t infoSize = static_cast<uint32_t>(good_[kInfo]) & 0xFF;
  struct Case {
    const char* name;
    size_t offset;
    uint32_t value;
  };
  const Case cases[] = {
      {"header size", 0, 0x4D},
      {"CLSID", 4, 0x00021402},
      {"item-ID list flag without a list", kFlags, 0x83},
      {"LinkInfo larger than the file", kInfo, 0xFFFFFFF0},
      {"LinkInfo smaller than its header", kInfo, 0x10},
      {"LinkInfo header past its end", kInfo + 4, 0x400},
      {"LinkInfo header too small", kInfo + 4, 0x8},
      {"VolumeID outside", kInfo + 0xC, 0x7FFFFFFF},
      {"VolumeID inside the header", kInfo + 0xC, 0x4},
      {"VolumeID size too small", kInfo + 0x24, 0x10},
      {"VolumeID size past the end", kInfo + 0x24, 0x1000},
      {"Unicode path outside", kInfo + 0x1C, 0xFFFFFFFF},
      {"Unicode path without its NUL", kInfo + 0x1C, infoSize - 1},
      {"Unicode suffix outside", kInfo + 0x20, infoSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good_;
    Put32(bytes, c.offset, c.value);
    ExpectRefused(bytes);
  }
}

TEST_F(LinkDamageTest, AnsiPathsWithoutTerminatorAreRefused) {
  // Drop the Unicode offsets so that the ANSI path is read, then point it at
  // the last byte of the LinkInfo, which is not a NUL.
  std::string bytes = good_;
  const uint32_t infoSize = static_cast<uint32_t>(bytes[kInfo]) & 0xFF;
  Put32(bytes, kInfo + 0x1C, 0);
  Put32(bytes, kInfo + 0x20, 0);
  ASSERT_EQ(LoadBytes(bytes), S_OK);  // still a good link
  EXPECT_EQ(link_.GetPath(), L"C:\\KVN\\kvpanel.exe");
  bytes[kInfo + infoSize - 1] = 'x';
  Put32(bytes, kInfo + 0x10, infoSize - 1);
  ExpectRefused(bytes);
}

TEST_F(LinkDamageTest, StringCountsAndExtraBlocksMustFit) {
  // The arguments string sits right after the LinkInfo; the terminal block ends the file.
  const size_t arguments = kInfo + (static_cast<uint32_t>(good_[kInfo]) & 0xFF);
  std::string tooLong = good_;
  tooLong[arguments] = '\x7F';
  ExpectRefused(tooLong);

  const std::string withoutTerminal = good_.substr(0, good_.size() - 4);
  ExpectRefused(withoutTerminal + Le32(5) + "abcd");  // a block smaller than its own header
  ExpectRefused(withoutTerminal + Le32(0x1000) + "\x03\0\0\xA0"s + Le32(0));  // a block past the end
  ExpectRefused(withoutTerminal + Le32(0x0C) + "\x03\0\0\xA0"s + "1234");     // a block, then nothing
}

TEST_F(LinkDamageTest, GarbageAndOversizedFilesAreRefused) {
  ExpectRefused("");
  ExpectRefused("This is not a shell link at all, just some text that is long enough to fill a header.");
  // A good link with a megabyte of padding behind it: too large to be read at all.
  ExpectRefused(good_ + std::string(platform::kMaxShellLinkFileBytes, '\0'));
}

TEST_F(LinkDamageTest, RandomDamageNeverBreaksTheReader) {
  std::mt19937 random(7243);
  int refused = 0;
  for (int round = 0; round < 400; ++round) {
    std::string bytes = good_;
    const int hits = 1 + static_cast<int>(random() % 4);
    for (int hit = 0; hit < hits; ++hit) bytes[random() % bytes.size()] = static_cast<char>(random());
    const HRESULT result = LoadBytes(bytes);
    ASSERT_TRUE(result == S_OK || result == E_FAIL) << result;
    if (result == E_FAIL) ++refused;
  }
  EXPECT_GT(refused, 0);
}

// An ANSI link as older writers make it: an item-ID list, a LinkInfo without
// the Unicode offsets whose path is split into base and suffix, a relative
// path, and extra data blocks before the terminal block.
std::string ForeignAnsiLink() {
  std::string header(0x4C, '\0');
  Put32(header, 0, 0x4C);
  header.replace(4, 16, std::string("\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46", 16));
  Put32(header, kFlags, 0x1 | 0x2 | 0x4 | 0x8 | 0x20);  // IDList, LinkInfo, name, relative path, arguments
  Put32(header, 0x38, static_cast<uint32_t>(-5));       // icon index
  Put32(header, 0x3C, 1);

  const std::string idList = Le16(6) + Le16(4) + "ab" + Le16(0);
  const std::string volume = Le32(0x14) + Le32(3) + Le32(0x1234ABCD) + Le32(0x10) + "SYS\0"s;
  const std::string base = "C:\\Programme\\Ger\xE4t\\"s + '\0';
  const std::string suffix = std::string("kv.exe") + '\0';
  const uint32_t volumeOffset = 0x1C;
  const uint32_t baseOffset = volumeOffset + static_cast<uint32_t>(volume.size());
  const uint32_t suffixOffset = baseOffset + static_cast<uint32_t>(base.size());
  const uint32_t total = suffixOffset + static_cast<uint32_t>(suffix.size());
  const std::string info = Le32(total) + Le32(0x1C) + Le32(1) + Le32(volumeOffset) + Le32(baseOffset) +
                           Le32(0) + Le32(suffixOffset) + volume + base + suffix;
  const auto ansi = [](const std::string& text) { return Le16(static_cast<uint32_t>(text.size())) + text; };
  const std::string strings = ansi("Ger\xE4t") + ansi("..\\kv.exe") + ansi("-boot");
  const std::string tracker = Le32(0x10) + "\x03\0\0\xA0"s + "trackerX";
  return header + idList + info + strings + tracker + Le32(0);
}

TEST_F(LinkDamageTest, ReadsAnsiLinksOfOtherWriters) {
  ASSERT_EQ(LoadBytes(ForeignAnsiLink()), S_OK);
  EXPECT_EQ(link_.GetPath(), L"C:\\Programme\\Gerät\\kv.exe");
  EXPECT_EQ(link_.GetDescription(), L"Gerät");
  EXPECT_EQ(link_.GetArguments(), L"-boot");
  EXPECT_EQ(link_.GetWorkingDirectory(), L"");
  int iconIndex = 0;
  EXPECT_EQ(link_.GetIconLocation(&iconIndex), L"");
  EXPECT_EQ(iconIndex, -5);
}

TEST_F(LinkDamageTest, ForcedNoLinkInfoHidesThePath) {
  std::string bytes = ForeignAnsiLink();
  Put32(bytes, kFlags, 0x1 | 0x2 | 0x4 | 0x8 | 0x20 | 0x100);
  ASSERT_EQ(LoadBytes(bytes), S_OK);
  EXPECT_EQ(link_.GetPath(), L"");
  EXPECT_EQ(link_.GetArguments(), L"-boot");
}

}  // namespace
}  // namespace shell_test
