/*
 * Converts between bytes and Base64 text with OpenSSL's EVP routines, in pieces because those
 * count in int. Encoded pieces are independent of one another, while decoding carries unfinished
 * groups from piece to piece in one context.
 */
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "platform/crypto.h"

namespace platform {

std::string Base64Encode(const BYTE* data, size_t length) {
  std::string text;
  // EVP_EncodeBlock counts in int; pieces of whole three-byte groups join
  // into one text.
  constexpr size_t kPiece = 3u << 20;
  size_t done = 0;
  // Runs once even for empty input, which gives an empty text.
  do {
    const size_t count = std::min(kPiece, length - done);
    const size_t start = text.size();
    // Four characters for every three bytes begun, plus the terminator EVP_EncodeBlock writes: 5
    // bytes need 4 * 2 + 1 = 9. The second resize drops the terminator.
    text.resize(start + 4 * ((count + 2) / 3) + 1);
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + start), data + done,
                                        static_cast<int>(count));
    text.resize(start + static_cast<size_t>(written));
    done += count;
  } while (done < length);
  return text;
}

bool Base64Decode(std::string_view text, std::vector<BYTE>* bytes) {
  std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> context(EVP_ENCODE_CTX_new(),
                                                                          EVP_ENCODE_CTX_free);
  if (!context) return false;
  EVP_DecodeInit(context.get());
  bytes->clear();
  // EVP_DecodeUpdate counts in int and writes at most 3/4 of what it reads.
  constexpr size_t kPiece = 1u << 20;
  for (size_t done = 0; done < text.size(); done += kPiece) {
    const size_t count = std::min(kPiece, text.size() - done);
    const size_t start = bytes->size();
    // One byte per character is more than decoding yields; the buffer is cut to the written size
    // afterwards.
    bytes->resize(start + count);
    int written = 0;
    if (EVP_DecodeUpdate(context.get(), bytes->data() + start, &written,
                         reinterpret_cast<const unsigned char*>(text.data() + done), static_cast<int>(count)) < 0)
      return false;
    bytes->resize(start + static_cast<size_t>(written));
  }
  const size_t start = bytes->size();
  bytes->resize(start + 3);
  int written = 0;
  // Text that ends in the middle of a four-character group fails here.
  if (EVP_DecodeFinal(context.get(), bytes->data() + start, &written) < 0) return false;
  bytes->resize(start + static_cast<size_t>(written));
  return true;
}

}  // namespace platform
