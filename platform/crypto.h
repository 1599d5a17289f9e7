// DES-CBC and Base64 through OpenSSL's libcrypto, standing in for the
// CryptoAPI that Windows programs use for them.
//
// DesCbc behaves as Windows' enhanced cryptographic provider does with an
// imported DES key: CBC mode, an all-zero initialisation vector and PKCS #5
// padding. Data goes in piece by piece; only the last piece is final, and the
// chain carries over from one piece to the next.
//
// OpenSSL 3 keeps DES in its "legacy" provider. The area loads it, with
// "default", into a library context of its own (once per process, kept for
// its lifetime), so nothing else in the process sees those providers.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

struct evp_cipher_ctx_st;

namespace platform {

constexpr size_t kDesBlockSize = 8;
using DesKey = std::array<BYTE, 8>;

class DesCbc {
 public:
  enum class Direction { Encrypt, Decrypt };

  DesCbc() = default;
  ~DesCbc();
  DesCbc(const DesCbc&) = delete;
  DesCbc& operator=(const DesCbc&) = delete;

  // Gets the cipher from libcrypto; false (see Error()) when DES is not
  // available, for example without the legacy provider.
  bool Acquire();
  // Starts a chain with `key` at the zero vector. Needs Acquire(); false when
  // the key is refused.
  bool SetKey(const DesKey& key, Direction direction);
  // Runs `length` bytes through the chain and appends the result to `out`.
  // Decrypting takes whole blocks only; a decrypted block may come out with
  // the next call, since only the final block can tell where the padding
  // starts. `final` ends the chain: encrypting adds the padding, decrypting
  // checks and removes it. False on a partial block or bad padding; a chain
  // that failed or ended needs SetKey() again.
  bool Update(const BYTE* data, size_t length, bool final, std::vector<BYTE>* out);

  // Why the last call failed, in one line.
  const std::string& Error() const { return error_; }

 private:
  bool Fail(std::string what);

  evp_cipher_ctx_st* context_ = nullptr;
  bool started_ = false;
  std::string error_;
};

// Standard Base64 (A-Z, a-z, 0-9, '+', '/', '=' padding), no line breaks.
std::string Base64Encode(const BYTE* data, size_t length);
// The reverse; line breaks are allowed. False for text that is not Base64,
// `bytes` then undefined.
bool Base64Decode(std::string_view text, std::vector<BYTE>* bytes);

}  // namespace platform
