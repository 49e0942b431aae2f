// Minisign signatures checked with libsodium: the public-key file (a comment line, then
// "Ed", the key id and the Ed25519 key in Base64) and the signature file (an untrusted
// comment, the signature line with its algorithm and key id, the trusted comment and the
// global signature over the signature and that comment).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tw::updater {

struct MinisignKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

// Reads a public key given as the two-line key file, as that file's text in Base64 (the way
// the configuration keeps it), or as the bare key line.
Result<MinisignKey> parse_public_key(std::string_view text);

// Checks a signature file (its text, or that text in Base64) over message: the key id must
// match, the signature must be valid for the raw message ("Ed") or its BLAKE2b-512 hash
// ("ED"), and the global signature must cover the trusted comment.
Status verify_signature(const MinisignKey& key, std::string_view signature_file, std::string_view message);

// Decodes standard Base64 (with padding, surrounding white space ignored); false on bad text.
bool decode_base64(std::string_view text, std::string& out);

}  // namespace tw::updater
