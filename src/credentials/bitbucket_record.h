// The Bitbucket sign-in and the metadata record that describes its stored token chunks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tw::credentials {

struct StoredBitbucketCredential {
  std::string auth_type;  // "oauth", "apiToken", or empty in the oldest records (as "apiToken")
  std::optional<std::string> email;
  std::string token;  // the OAuth access token or the API token
  std::optional<std::string> refresh_token;
  std::optional<std::uint64_t> access_token_expires_at;
  std::vector<std::string> scopes;
  bool operator==(const StoredBitbucketCredential&) const = default;
};

// The current metadata record: the sign-in's plain fields and where its token chunks are.
struct StoredBitbucketCredentialMetadata {
  std::uint64_t format_version = 2;
  std::string auth_type;
  std::optional<std::string> email;
  std::optional<std::uint64_t> access_token_expires_at;
  std::vector<std::string> scopes;
  std::string generation;
  std::uint64_t access_token_chunks = 0;
  std::uint64_t refresh_token_chunks = 0;
};

// The metadata of the one-entry-per-token layout of earlier versions.
struct LegacyBitbucketCredentialMetadata {
  std::uint64_t format_version = 1;
  std::string auth_type;
  bool has_refresh_token = false;
  std::optional<std::uint64_t> access_token_expires_at;
  std::optional<std::string> email;
};

inline constexpr std::string_view kBitbucketInvalid =
    "La credencial de Bitbucket guardada no es válida; vuelve a conectarla.";
inline constexpr std::string_view kBitbucketUnreadable =
    "La credencial de Bitbucket guardada no se pudo leer; vuelve a conectarla.";
inline constexpr std::string_view kBitbucketFormat =
    "La sesión de Bitbucket usa un formato no compatible; conecta la cuenta de nuevo.";
inline constexpr std::string_view kBitbucketIncomplete =
    "La sesión segura de Bitbucket está incompleta; conecta la cuenta de nuevo.";
inline constexpr std::string_view kBitbucketPrepare = "No se pudo preparar la conexión segura de Bitbucket.";

Status validate_bitbucket_credential(const StoredBitbucketCredential& credential);

// 1 to 80 characters of hexadecimal digits (either case) and "-".
bool is_valid_bitbucket_generation(std::string_view generation);

// The `formatVersion` of a stored text when it is a JSON object whose key holds a
// non-negative integer; none otherwise (the oldest, whole-record layout).
std::optional<std::uint64_t> bitbucket_format_version(std::string_view text);

std::optional<StoredBitbucketCredentialMetadata> parse_bitbucket_metadata(std::string_view text);
std::optional<LegacyBitbucketCredentialMetadata> parse_legacy_bitbucket_metadata(std::string_view text);
std::optional<StoredBitbucketCredential> parse_format0_bitbucket_record(std::string_view text);

// Compact JSON of the metadata, all keys in their order; none when a text is not UTF-8.
std::optional<std::string> serialize_bitbucket_metadata(const StoredBitbucketCredentialMetadata& metadata);

}  // namespace tw::credentials
