#include <openssl/evp.h>

#include <algorithm>

#include "platform/crypto.h"

namespace platform {

std::string Base64Encode(const BYTE* data, size_t length) {
  std::string text;
  // EVP_EncodeBlock counts in int; pieces of whole three-byte groups join
  // into one text.
  constexpr size_t kPiece = 3u << 20;
  size_t done = 0;
  do {
    const size_t count = std::min(kPiece, length - done);
    const size_t start = text.size();
    text.resize(start + 4 * ((count + 2) / 3) + 1);
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + start), data + done,
                                        static_cast<int>(count));
    text.resize(start + static_cast<size_t>(written));
    done += count;
  } while (done < length);
  return text;
}

}  // namespace platform
