/*
 * Runs DES in CBC mode over data that arrives in pieces, through an OpenSSL cipher fetched from a
 * library context of its own. The calls go in order: Acquire makes the cipher context, SetKey
 * starts a chain, and Update appends its output to the caller's vector until a call with `final`
 * ends the chain. The loaded library is shared by all objects, while the cipher context and chain
 * state belong to one. An error from any of these steps is kept as text in `error_` and stops the
 * chain, so SetKey must run again.
 */
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <climits>

#include "platform/crypto.h"

namespace platform {
namespace {

// The oldest error OpenSSL queued on this thread, and the queue emptied.
std::string TakeOpenSslError() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return {};
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

// Either `cipher` is set, or it is null and `error` says which loading step failed.
struct DesLibrary {
  EVP_CIPHER* cipher = nullptr;
  std::string error;
};

// Built once and never freed: OpenSSL tears itself down at exit, and freeing
// the context from a static destructor could run after that.
DesLibrary LoadDesLibrary() {
  DesLibrary library;
  OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
  if (!context) {
    library.error = "cannot create an OpenSSL library context: " + TakeOpenSslError();
    return library;
  }
  // DES lives in the legacy provider. Once a provider is loaded by hand, OpenSSL no longer loads
  // the default one by itself, so both are named.
  for (const char* name : {"legacy", "default"}) {
    if (!OSSL_PROVIDER_load(context, name)) {
      library.error = std::string("cannot load the OpenSSL \"") + name + "\" provider: " + TakeOpenSslError();
      return library;
    }
  }
  library.cipher = EVP_CIPHER_fetch(context, "DES-CBC", nullptr);
  if (!library.cipher) library.error = "OpenSSL has no DES-CBC: " + TakeOpenSslError();
  return library;
}

const DesLibrary& Library() {
  // A failed load is kept too: later calls get the same error without another attempt.
  static const DesLibrary library = LoadDesLibrary();
  return library;
}

}  // namespace

DesCbc::~DesCbc() { EVP_CIPHER_CTX_free(context_); }

// Returns false so that a caller can record the error and leave in one statement.
bool DesCbc::Fail(std::string what) {
  error_ = std::move(what);
  started_ = false;
  return false;
}

bool DesCbc::Acquire() {
  if (context_) return true;
  const DesLibrary& library = Library();
  if (!library.cipher) return Fail(library.error);
  context_ = EVP_CIPHER_CTX_new();
  if (!context_) return Fail("cannot create a cipher context: " + TakeOpenSslError());
  return true;
}

bool DesCbc::SetKey(const DesKey& key, Direction direction) {
  if (!context_) return Fail("the cipher was not acquired");
  // Each chain starts from a zero vector, so the same key and data give the same output.
  const unsigned char zeroVector[kDesBlockSize] = {};
  if (!EVP_CipherInit_ex2(context_, Library().cipher, key.data(), zeroVector,
                          direction == Direction::Encrypt ? 1 : 0, nullptr)) {
    return Fail("the DES key is refused: " + TakeOpenSslError());
  }
  started_ = true;
  return true;
}

bool DesCbc::Update(const BYTE* data, size_t length, bool final, std::vector<BYTE>* out) {
  if (!started_) return Fail("no DES chain is running");
  const bool decrypting = EVP_CIPHER_CTX_is_encrypting(context_) == 0;
  // Encryption takes any length, because OpenSSL holds a partial block until the next call or the
  // padding.
  if (decrypting && length % kDesBlockSize != 0) return Fail("the data is not a whole number of DES blocks");
  // OpenSSL counts in int; the margin also keeps the buffer size computed below within that range.
  if (length > INT_MAX - 2 * kDesBlockSize) return Fail("too much data for one DES call");

  const size_t start = out->size();
  // Room for a block held over from an earlier call and for the padding block. Encrypting 13 bytes
  // as a final first call writes 8 here and 8 in the final step, so 29 reserved bytes shrink to
  // 16.
  out->resize(start + length + 2 * kDesBlockSize);
  int written = 0;
  if (!EVP_CipherUpdate(context_, out->data() + start, &written, data, static_cast<int>(length))) {
    out->resize(start);
    return Fail("DES failed: " + TakeOpenSslError());
  }
  size_t total = static_cast<size_t>(written);
  if (final) {
    int last = 0;
    if (!EVP_CipherFinal_ex(context_, out->data() + start + total, &last)) {
      out->resize(start);
      // Taken in both directions, so the queue is emptied even when the text is not used.
      const std::string reason = TakeOpenSslError();
      return Fail(decrypting ? "the DES padding is wrong" : "DES failed: " + reason);
    }
    total += static_cast<size_t>(last);
    started_ = false;
  }
  out->resize(start + total);
  return true;
}

}  // namespace platform
