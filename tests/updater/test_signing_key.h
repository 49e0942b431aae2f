// A minisign key pair made for one test with libsodium: the public key in the form the
// configuration keeps (the key file in Base64) and signatures in the minisign file format.
#pragma once

#include <sodium.h>

#include <cstdlib>
#include <string>

namespace tw::testsupport {

inline std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

class TestSigningKey {
 public:
  explicit TestSigningKey(const std::string& key_id = "\x01\x02\x03\x04\x05\x06\x07\x08") : key_id_(key_id) {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(public_key_, secret_key_);
  }

  // The two-line key file in Base64.
  std::string public_key_setting() const { return base64(public_key_file()); }

  std::string public_key_file() const {
    const std::string raw = "Ed" + key_id_ + std::string(reinterpret_cast<const char*>(public_key_), 32);
    return "untrusted comment: minisign public key\n" + base64(raw) + "\n";
  }

  // The signature file for message; prehashed selects the "ED" algorithm.
  std::string sign_file(const std::string& message, bool prehashed = true,
                        const std::string& trusted = "timestamp:1765680000\tfile:mosslantern") const {
    unsigned char sig[crypto_sign_BYTES];
    if (prehashed) {
      unsigned char digest[crypto_generichash_BYTES_MAX];
      crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         nullptr, 0);
      crypto_sign_detached(sig, nullptr, digest, sizeof digest, secret_key_);
    } else {
      crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                           secret_key_);
    }
    const std::string sig_bytes(reinterpret_cast<const char*>(sig), sizeof sig);
    const std::string covered = sig_bytes + trusted;
    unsigned char global[crypto_sign_BYTES];
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(covered.data()), covered.size(),
                         secret_key_);
    return "untrusted comment: signature from minisign secret key\n" +
           base64(std::string(prehashed ? "ED" : "Ed") + key_id_ + sig_bytes) + "\ntrusted comment: " + trusted + "\n" +
           base64(std::string(reinterpret_cast<const char*>(global), sizeof global)) + "\n";
  }

  // The signature file in Base64, as a manifest carries it.
  std::string manifest_signature(const std::string& message) const { return base64(sign_file(message)); }

 private:
  std::string key_id_;
  unsigned char public_key_[crypto_sign_PUBLICKEYBYTES]{};
  unsigned char secret_key_[crypto_sign_SECRETKEYBYTES]{};
};

}  // namespace tw::testsupport
