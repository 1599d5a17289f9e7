// The two decoding steps of entry verification: Base64 and DES.
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/device_id_key.h"
#include "common/device_id_mgr.h"
#include "platform/crypto.h"

namespace {

// The 6-bit value of a Base64 character; '=' counts as 64; -1 for others.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return 64;
  return -1;
}

}  // namespace

int CDeviceIdMgr::DecodeBase64(const char* text, size_t length, BYTE* out, size_t capacity,
                               size_t* decodedLength) {
  if (length == 0 || length % 4 != 0) return 1;
  if (length / 4 * 3 >= capacity) return 2;
  for (size_t i = 0; i < length; ++i) {
    if (Base64Value(text[i]) < 0) return 3;
  }
  size_t count = 0;
  for (size_t i = 0; i < length; i += 4) {
    // A '=' inside the text spills its 64 into the neighbouring bits; stored
    // codes may rely on that leniency, so it is kept.
    const uint32_t group = static_cast<uint32_t>(Base64Value(text[i])) << 18 |
                           static_cast<uint32_t>(Base64Value(text[i + 1])) << 12 |
                           static_cast<uint32_t>(Base64Value(text[i + 2])) << 6 |
                           static_cast<uint32_t>(Base64Value(text[i + 3]));
    size_t bytes = 3;
    if (i + 4 == length) {
      if (text[i + 2] == '=') {
        bytes = 1;
      } else if (text[i + 3] == '=') {
        bytes = 2;
      }
    }
    for (size_t k = 0; k < bytes; ++k) out[count++] = static_cast<BYTE>(group >> (16 - 8 * k));
  }
  *decodedLength = count;
  return 0;
}

int CDeviceIdMgr::DecryptDes(const BYTE* data, size_t length, BYTE* out, size_t capacity,
                             size_t* plainLength) {
  if (length % platform::kDesBlockSize != 0) return -1;
  platform::DesCbc des;
  if (!des.Acquire()) return 1;
  if (!des.SetKey(kDeviceIdKey, platform::DesCbc::Direction::Decrypt)) return 2;
  // Padded text always has a final block; nothing at all is not a valid text.
  if (length == 0) return 3;
  std::vector<BYTE> plain;
  plain.reserve(length);
  for (size_t offset = 0; offset < length; offset += platform::kDesBlockSize) {
    const bool final = offset + platform::kDesBlockSize == length;
    if (!des.Update(data + offset, platform::kDesBlockSize, final, &plain)) return 3;
  }
  if (capacity < length) return 4;
  std::memcpy(out, plain.data(), plain.size());
  *plainLength = plain.size();
  return 0;
}
