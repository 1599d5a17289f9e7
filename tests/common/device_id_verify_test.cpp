// Verifying device-ID entries: Base64, DES and the comparison with the name,
// and matching hardware IDs against the verified names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/device_id_key.h"
#include "common/device_id_mgr.h"
#include "platform/crypto.h"
#include "tests/common/device_id_entries.h"
#include "tests/support/test_machine.h"

namespace {

using test::kHidId;
using test::kUsbAudioId;
using test::WideEntry;
using Names = std::vector<std::wstring>;

std::wstring Wide(const std::string& text) { return base::Utf8ToWide(text); }

// The code of `text` made by the openssl command-line tool, not by our code.
std::string OpensslCode(const std::string& text) {
  // The text goes through a file, so its backslashes and ampersands never pass through the shell.
  const std::filesystem::path folder = test::MakeTempFolder("devid-openssl");
  std::ofstream(folder / "plain", std::ios::binary) << text;
  // -A keeps the Base64 on one line without a line break at the end, which would otherwise become
  // part of the code. Single DES belongs to the legacy provider of OpenSSL 3, so that has to be
  // named beside the default one.
  const std::string command = std::string("openssl enc -des-cbc -K ") + kDeviceIdKeyHex +
                              " -iv 0000000000000000 -provider legacy -provider default -a -A -in '" +
                              (folder / "plain").string() + "'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
    // pclose returns the exit status of the shell, so a missing or failing tool shows up here
    // together with the command. The caller also checks that the text is not empty.
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  std::filesystem::remove_all(folder);
  return out;
}

// The Base64 of `plain` DES-encrypted with the built-in key; `final` adds
// the padding, without it the text must be whole blocks.
std::wstring CodeOf(const std::string& plain, bool final = true) {
  // The steps depend on each other, and && stops at the first that fails, so Error() is asked
  // right after it. With padding, 36 bytes become 40; without it, 8 bytes stay 8.
  platform::DesCbc des;
  std::vector<BYTE> cipher;
  EXPECT_TRUE(des.Acquire() && des.SetKey(kDeviceIdKey, platform::DesCbc::Direction::Encrypt) &&
              des.Update(reinterpret_cast<const BYTE*>(plain.data()), plain.size(), final, &cipher))
      << des.Error();
  return Wide(platform::Base64Encode(cipher.data(), cipher.size()));
}

// Each test gets a fresh group_. Within one test, Verify adds to what is already there, so entries
// from an earlier call would be looked at again.
class DeviceIdVerify : public ::testing::Test {
 protected:
  int Verify(const std::vector<std::wstring>& entries) {
    for (const std::wstring& entry : entries) group_.AddRawEntry(entry);
    return group_.VerifyEntries();
  }
  // The names come in the order of the verified entries, which is by name and not the order in
  // which they were added.
  Names VerifiedNames() const {
    Names names;
    for (const auto& [name, code] : group_.VerifiedEntries()) names.push_back(name);
    return names;
  }

  CDeviceIdMgr group_;
};

// Ties the code format to a tool outside this program; without it, signing and verifying could
// share a mistake and still agree. The tool gets the key as hex text while CodeOf uses
// kDeviceIdKey, so the two forms of the key have to agree as well.
TEST_F(DeviceIdVerify, CodeMadeByTheOpensslToolVerifies) {
  const std::string code = OpensslCode(kUsbAudioId);
  ASSERT_FALSE(code.empty());
  EXPECT_EQ(Verify({Wide(kUsbAudioId + "," + code)}), 0);
  EXPECT_EQ(VerifiedNames(), Names{Wide(kUsbAudioId)});
  EXPECT_EQ(test::Entry(kUsbAudioId), kUsbAudioId + "," + code);  // the signing tool agrees
}

// A code that decrypts properly but to a different name is no malformed entry: it is dropped, the
// result stays 0 and the entry after it is still verified.
TEST_F(DeviceIdVerify, CodeOfAnotherNameIsDropped) {
  EXPECT_EQ(Verify({Wide(kHidId) + L"," + test::Code(kUsbAudioId), WideEntry(kUsbAudioId)}), 0);
  EXPECT_EQ(VerifiedNames(), Names{Wide(kUsbAudioId)});
}

TEST_F(DeviceIdVerify, UnverifiableEntriesAreSkippedSilently) {
  // Four characters give three bytes, so 1,368 characters give 1,026. With 1,364 it would be 1,023
  // bytes, which would fit.
  std::wstring tooLong(1368, L'A');  // decodes to more than the 1,024-byte buffer
  const std::wstring name = Wide(kUsbAudioId);
  const std::wstring code = test::Code(kUsbAudioId);
  const std::wstring lowerName = Wide("usb\\vid_7a3c&pid_72xx&rev_0100&mi_00");
  // In order: no comma; a semicolon in its place; a character outside Base64; three bytes, which
  // are no whole DES block; too long a code; one block whose last byte, '_', is no valid padding;
  // and a name that differs from its code in case alone. The comparison with the code is exact,
  // unlike the matching in IsSupportedId.
  EXPECT_EQ(
      Verify({name, name + L";" + code, name + L",!" + code.substr(1), name + L",QUJD", name + L"," + tooLong,
              name + L"," + CodeOf("USB\\VID_", false), lowerName + L"," + code}),
      0);
  EXPECT_TRUE(group_.VerifiedEntries().empty());
}

TEST_F(DeviceIdVerify, TolerantForms) {
  const std::wstring name = Wide(kUsbAudioId);
  std::wstring highBytes = test::Code(kUsbAudioId);
  // For example 'Q', 0x51, becomes 0x4151, and its low byte is still 0x51.
  for (wchar_t& c : highBytes) c |= 0x4100;  // only the low byte of a code character counts
  const std::wstring withNul = CodeOf(kUsbAudioId + std::string(1, '\0'));  // the text ends at a NUL
  // Blanks around the name and around the code are trimmed, so the entry is found under the plain
  // name.
  const std::wstring spaced = L"  " + name + L"  ,   " + test::Code(kUsbAudioId) + L" ";
  for (const std::wstring& entry : {spaced, name + L"," + highBytes, name + L"," + withNul}) {
    // A new group for each form, so that a form that fails cannot hide behind an earlier one that
    // put the same name in.
    CDeviceIdMgr group;
    group.AddRawEntry(entry);
    EXPECT_EQ(group.VerifyEntries(), 0);
    EXPECT_EQ(group.VerifiedEntries().count(name), 1u) << entry.size();
  }
}

TEST_F(DeviceIdVerify, FirstVerifiedEntryOfANameWins) {
  const std::wstring name = Wide(kUsbAudioId);
  // A second valid code for the same name: 36 and 37 bytes are both padded to 40, but the last
  // block differs, so the test can tell which entry was kept. The unverifiable entry in front must
  // not claim the name.
  const std::wstring withNul = CodeOf(kUsbAudioId + std::string(1, '\0'));
  EXPECT_EQ(Verify({name + L",QUJD", name + L"," + withNul, WideEntry(kUsbAudioId)}), 0);
  ASSERT_EQ(group_.VerifiedEntries().size(), 1u);
  EXPECT_EQ(group_.VerifiedEntries().at(name), withNul);
}

TEST_F(DeviceIdVerify, MalformedEntryStopsAtOnceAndKeepsTheEarlierOnes) {
  const std::wstring code = test::Code(kUsbAudioId);
  // Malformed means that there is a comma but nothing except blanks on one side of it or on both.
  // An entry without a comma is merely skipped, as UnverifiableEntriesAreSkippedSilently shows.
  for (const std::wstring& malformed :
       {L"," + code, Wide(kHidId) + L",", std::wstring(L"   ,   "), Wide(kHidId) + L",    "}) {
    CDeviceIdMgr group;
    for (const std::wstring& entry : {WideEntry(kUsbAudioId), malformed, WideEntry(kHidId)})
      group.AddRawEntry(entry);
    // Unlike an unverifiable entry, a malformed one changes the result to 1 and ends the loop, but
    // what was verified before it stays usable.
    EXPECT_EQ(group.VerifyEntries(), 1) << malformed.size();
    EXPECT_TRUE(group.IsSupportedId(Wide(kUsbAudioId)));
    EXPECT_FALSE(group.IsSupportedId(Wide(kHidId)));  // after the malformed entry: never looked at
  }
}

TEST(DeviceIdBase64, Decode) {
  // Result 1 stands for a length that is no multiple of four, 2 for too small a buffer and 3 for a
  // character outside the alphabet, blanks included. The capacity must exceed the decoded size:
  // "QUJDQUJD" gives 6 bytes, fails with 6 and passes with 7. In "A=AAQUJD" the second character
  // counts as 64, and 64 >> 4 makes the first byte 4.
  const struct {
    std::string text;
    size_t capacity;
    int result;
    std::string bytes;
  } cases[] = {
      {"", 10, 1, ""},
      {"QUJ", 10, 1, ""},
      {"QUJDR", 10, 1, ""},
      {"QUJDQUJD", 6, 2, ""},
      {"QUJD", 3, 2, ""},
      {"QU*D", 10, 3, ""},
      {"QUJD QUJ", 10, 3, ""},
      {"QUJDQUJD", 7, 0, "ABCABC"},
      {"QQ==", 4, 0, "A"},
      {"QUI=", 4, 0, "AB"},
      {"QQ=A", 4, 0, "A"},  // '=' third: one byte, whatever follows
      {"A=AAQUJD", 10, 0,
       std::string("\x04\x00\x00"
                   "ABC",
                   6)},  // '=' inside counts as 64
      {"+/+/", 4, 0, "\xFB\xFF\xBF"},
  };
  for (const auto& c : cases) {
    BYTE out[16] = {};
    // Starts at a value that no case produces, so a length that is not set on success makes the
    // comparison fail.
    size_t length = 99;
    EXPECT_EQ(CDeviceIdMgr::DecodeBase64(c.text.data(), c.text.size(), out, c.capacity, &length), c.result)
        << c.text;
    if (c.result == 0) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), c.bytes) << c.text;
    }
  }
}

TEST(DeviceIdDes, DecryptResults) {
  platform::DesCbc des;
  ASSERT_TRUE(des.Acquire());
  auto encrypt = [&](const std::string& plain, bool final) {
    std::vector<BYTE> cipher;
    EXPECT_TRUE(des.SetKey(kDeviceIdKey, platform::DesCbc::Direction::Encrypt));
    EXPECT_TRUE(des.Update(reinterpret_cast<const BYTE*>(plain.data()), plain.size(), final, &cipher));
    return cipher;
  };
  const std::vector<BYTE> cipher = encrypt(kUsbAudioId, true);  // 36 bytes in five blocks
  ASSERT_EQ(cipher.size(), 40u);
  BYTE out[64];
  size_t length = 0;

  // A buffer of exactly the cipher text's size is enough, although the last 4 of the 40 bytes are
  // padding and not part of the returned length.
  ASSERT_EQ(CDeviceIdMgr::DecryptDes(cipher.data(), cipher.size(), out, cipher.size(), &length), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), kUsbAudioId);
  // The plain text would fit, but the capacity is measured against the cipher text.
  EXPECT_EQ(CDeviceIdMgr::DecryptDes(cipher.data(), cipher.size(), out, cipher.size() - 1, &length), 4);
  // 39 bytes are no whole number of 8-byte blocks, which has a result of its own, different from
  // that of a failed decryption.
  EXPECT_EQ(CDeviceIdMgr::DecryptDes(cipher.data(), 39, out, sizeof out, &length), -1);
  EXPECT_EQ(CDeviceIdMgr::DecryptDes(cipher.data(), 0, out, sizeof out, &length), 3);

  // The length is given so that the NUL belongs to the text. Encrypted without padding, the block
  // decrypts to a last byte of 0, while valid padding ends in a byte from 1 to 8.
  const std::vector<BYTE> badPadding = encrypt(std::string("ABCDEFG\0", 8), false);  // last byte 0
  EXPECT_EQ(CDeviceIdMgr::DecryptDes(badPadding.data(), badPadding.size(), out, sizeof out, &length), 3);
}

struct MatchCase {
  const char* candidate;
  bool supported;
};

TEST(DeviceIdMatch, XMatchesAnyCharacterInEitherCase) {
  // An X stands for one character of whatever kind, even '#', but only in the entry's name: the
  // candidate ending in MI_0X does not match MI_00. The lengths must be equal, so MI_0 and MI_000
  // both fail.
  const MatchCase cases[] = {
      {"USB\\VID_7A3C&PID_72XX&REV_0100&MI_00", true},   {"USB\\VID_7A3C&PID_7201&REV_0100&MI_00", true},
      {"usb\\vid_7a3c&pid_72ab&rev_0100&mi_00", true},   {"USB\\VID_7A3C&PID_72##&REV_0100&MI_00", true},
      {"USB\\VID_7A3C&PID_73XX&REV_0100&MI_00", false},  {"USB\\VID_7A3C&PID_72XX&REV_0100&MI_01", false},
      {"USB\\VID_7A3C&PID_72XX&REV_0100&MI_0X", false},  {"USB\\VID_7A3C&PID_7201&REV_0100&MI_0", false},
      {"USB\\VID_7A3C&PID_7201&REV_0100&MI_000", false}, {"", false},
  };
  // Upper-case and lower-case X in the entry's name, and a name in lower case.
  for (const std::string& name : {kUsbAudioId, std::string("USB\\VID_7A3C&PID_72xx&REV_0100&MI_00"),
                                  std::string("usb\\vid_7a3c&pid_72xx&rev_0100&mi_00")}) {
    // Each spelling is signed as its own entry, since a code is valid only for the exact case of
    // its name. The results must then be the same for all three.
    CDeviceIdMgr group;
    group.AddRawEntry(WideEntry(name));
    ASSERT_EQ(group.VerifyEntries(), 0);
    ASSERT_EQ(group.VerifiedEntries().size(), 1u);
    for (const MatchCase& c : cases)
      EXPECT_EQ(group.IsSupportedId(Wide(c.candidate)), c.supported) << name << " / " << c.candidate;
  }
}

TEST(DeviceIdMatch, EmptyGroupMatchesNothingAndClearEmpties) {
  CDeviceIdMgr group;
  EXPECT_FALSE(group.IsSupportedId(Wide(kUsbAudioId)));
  group.AddRawEntry(WideEntry(kUsbAudioId));
  ASSERT_EQ(group.VerifyEntries(), 0);
  // Clear has to empty both the raw and the verified entries; if the verified ones stayed, the ID
  // would still match.
  group.Clear();
  EXPECT_TRUE(group.RawEntries().empty());
  EXPECT_FALSE(group.IsSupportedId(Wide(kUsbAudioId)));
}

}  // namespace
