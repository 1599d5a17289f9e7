// DES-CBC with a zero vector and PKCS #5 padding, and Base64, through libcrypto.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crypto.h"

namespace {

using platform::DesCbc;
using Bytes = std::vector<BYTE>;

const platform::DesKey kKey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
// The text is 24 bytes, exactly three blocks, so padding adds a whole fourth block and the cipher
// text is 32 bytes.
const std::string kPlain = "Now is the time for all ";
// The first block is the FIPS 81 example (with a zero vector CBC starts as
// ECB); the rest, the padding block included, as the openssl tool gives it.
const Bytes kCipher = {0x3f, 0xa4, 0x0e, 0x8a, 0x98, 0x4d, 0x48, 0x15, 0x0b, 0x2e, 0x73,
                       0xf8, 0x8d, 0xc5, 0x85, 0x6a, 0x70, 0xa3, 0x06, 0x40, 0xcc, 0x76,
                       0xdd, 0x8b, 0x11, 0xb2, 0x7d, 0x83, 0x4a, 0x55, 0x57, 0x7b};

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Holds one cipher object with its provider acquired. A test must still call Start before its
// first Update, because that sets the key and direction.
class DesCbcTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs on an object that was
  // not acquired.
  void SetUp() override { ASSERT_TRUE(des_.Acquire()) << des_.Error(); }
  // Setting the key also begins a new chain, which is how the tests reuse des_ after a final or
  // failed Update.
  bool Start(DesCbc::Direction direction) { return des_.SetKey(kKey, direction); }

  DesCbc des_;
};

TEST_F(DesCbcTest, EncryptsAsTheReferenceDoes) {
  ASSERT_TRUE(Start(DesCbc::Direction::Encrypt));
  Bytes out;
  ASSERT_TRUE(des_.Update(reinterpret_cast<const BYTE*>(kPlain.data()), kPlain.size(), true, &out));
  EXPECT_EQ(out, kCipher);
}

TEST_F(DesCbcTest, DecryptsBlockByBlockWithOnlyTheLastFinal) {
  ASSERT_TRUE(Start(DesCbc::Direction::Decrypt));
  Bytes out;
  // Offsets run 0, 8, 16, 24, and only at 24 does offset plus 8 equal 32, so only that call checks
  // and strips the padding. Update appends to out, so the pieces add up to the whole text.
  for (size_t offset = 0; offset < kCipher.size(); offset += platform::kDesBlockSize) {
    const bool final = offset + platform::kDesBlockSize == kCipher.size();
    ASSERT_TRUE(des_.Update(kCipher.data() + offset, platform::kDesBlockSize, final, &out));
  }
  EXPECT_EQ(out, AsBytes(kPlain));

  // A finished chain takes nothing more until it is started again.
  EXPECT_FALSE(des_.Update(kCipher.data(), platform::kDesBlockSize, true, &out));
  ASSERT_TRUE(Start(DesCbc::Direction::Decrypt));
  // Without clearing, the second result would be appended to the first.
  out.clear();
  ASSERT_TRUE(des_.Update(kCipher.data(), kCipher.size(), true, &out));
  EXPECT_EQ(out, AsBytes(kPlain));
}

TEST_F(DesCbcTest, DecryptRefusesBadPaddingAndPartialBlocks) {
  Bytes damaged = kCipher;
  // Changing any bit of the last cipher block scrambles the whole block it decrypts to, and here
  // the result no longer ends in valid padding.
  damaged.back() ^= 0x01;
  // The value 7 stands in for earlier output, so that an append or a clear on failure would be
  // noticed.
  Bytes out = {7};
  ASSERT_TRUE(Start(DesCbc::Direction::Decrypt));
  EXPECT_FALSE(des_.Update(damaged.data(), damaged.size(), true, &out));
  EXPECT_FALSE(des_.Error().empty());
  EXPECT_EQ(out, Bytes{7});  // what was there before stays; nothing is added

  ASSERT_TRUE(Start(DesCbc::Direction::Decrypt));
  // Twelve bytes is not a multiple of the 8-byte block, and that is refused even when more data is
  // to follow.
  EXPECT_FALSE(des_.Update(kCipher.data(), 12, false, &out));
  EXPECT_FALSE(des_.Update(kCipher.data(), 8, true, &out));  // the chain ended with the failure
}

TEST_F(DesCbcTest, EveryLengthRoundTripsWithAWholePaddingBlockAtMost) {
  // Lengths 0 to 17 cross two block boundaries.
  for (size_t length = 0; length <= 17; ++length) {
    const std::string plain = kPlain.substr(0, length);
    Bytes cipher;
    ASSERT_TRUE(Start(DesCbc::Direction::Encrypt));
    ASSERT_TRUE(des_.Update(reinterpret_cast<const BYTE*>(plain.data()), plain.size(), true, &cipher));
    // Padding is always added, from 1 to 8 bytes: 7 bytes of text give 8, 8 give 16 and 17 give
    // 24. Empty text still gives one block.
    EXPECT_EQ(cipher.size(), (length / 8 + 1) * 8);
    Bytes back;
    ASSERT_TRUE(Start(DesCbc::Direction::Decrypt));
    ASSERT_TRUE(des_.Update(cipher.data(), cipher.size(), true, &back));
    EXPECT_EQ(back, AsBytes(plain));
  }
}

// Walks through the required order: SetKey fails before Acquire, and Update fails both before
// Acquire and after it while no key is set. None of the failures may write output.
TEST(DesCbcUse, NeedsAcquireAndKey) {
  DesCbc des;
  Bytes out;
  EXPECT_FALSE(des.SetKey(kKey, DesCbc::Direction::Encrypt));
  EXPECT_FALSE(des.Update(kCipher.data(), 8, true, &out));
  ASSERT_TRUE(des.Acquire());
  EXPECT_FALSE(des.Update(kCipher.data(), 8, true, &out));
  EXPECT_TRUE(out.empty());
}

TEST(Base64, EncodesTheRfcExamples) {
  // The first rows cover all three remainders of a length divided by 3, and so two, one or no
  // padding signs. In the last row the bits regroup as 62, 63, 62, 63, which exercises both plus
  // and slash.
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"},
               {"\xFB\xFF\xBF", "+/+/"}};
  for (const auto& c : cases) {
    EXPECT_EQ(platform::Base64Encode(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size()), c.text);
    std::vector<BYTE> decoded;
    EXPECT_TRUE(platform::Base64Decode(c.text, &decoded)) << c.text;
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), c.bytes);
  }
}

TEST(Base64, DecodesAcrossLineBreaksAndRefusesWhatIsNotBase64) {
  std::vector<BYTE> decoded;
  EXPECT_TRUE(platform::Base64Decode("Zm9v\nYmFy\n", &decoded));
  EXPECT_EQ(std::string(decoded.begin(), decoded.end()), "foobar");
  // The three texts fail for different reasons: a character outside the alphabet, a character
  // after a padding sign inside a group, and more data after a padded group.
  for (const char* text : {"Zm9v!mFy", "Zg=x", "Zm9vYg==Zg=="})
    EXPECT_FALSE(platform::Base64Decode(text, &decoded)) << text;
}

}  // namespace
