#include "credentials/bitbucket_record.h"

#include "core/json.h"
#include "core/strict_json.h"
#include "credentials/validators.h"

namespace tw::credentials {
namespace {

constexpr std::size_t kMaxGenerationLength = 80;

bool format_version_field(JsonFields& fields, std::uint64_t& out) {
  auto version = fields.u64("formatVersion", true);
  if (!version || *version > 255) return false;
  out = *version;
  return true;
}

}  // namespace

Status validate_bitbucket_credential(const StoredBitbucketCredential& credential) {
  bool auth_ok =
      credential.auth_type == "oauth" || ((credential.auth_type == "apiToken" || credential.auth_type.empty()) &&
                                          credential.email && is_valid_account_email(*credential.email));
  if (!auth_ok || !is_valid_stored_token(credential.token) ||
      (credential.refresh_token && !is_valid_stored_token(*credential.refresh_token)))
    return Err(ErrKind::Authentication, std::string(kBitbucketInvalid));
  return ok_status();
}

bool is_valid_bitbucket_generation(std::string_view generation) {
  if (generation.empty() || generation.size() > kMaxGenerationLength) return false;
  for (char c : generation) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '-') return false;
  }
  return true;
}

std::optional<std::uint64_t> bitbucket_format_version(std::string_view text) {
  auto value = parse_strict_object(text);
  if (!value) return std::nullopt;
  auto it = value->find("formatVersion");
  if (it == value->end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<std::uint64_t>();
}

std::optional<StoredBitbucketCredentialMetadata> parse_bitbucket_metadata(std::string_view text) {
  auto object = parse_strict_object(text);
  if (!object) return std::nullopt;
  JsonFields fields(*object);
  StoredBitbucketCredentialMetadata metadata;
  if (!format_version_field(fields, metadata.format_version)) return std::nullopt;
  auto auth_type = fields.text("authType", true);
  metadata.email = fields.text("email", false);
  metadata.access_token_expires_at = fields.u64("accessTokenExpiresAt", false);
  metadata.scopes = fields.texts("scopes");
  auto generation = fields.text("generation", true);
  auto access_chunks = fields.u64("accessTokenChunks", true);
  auto refresh_chunks = fields.u64("refreshTokenChunks", true);
  if (!fields.ok() || !auth_type || !generation || !access_chunks || !refresh_chunks) return std::nullopt;
  metadata.auth_type = std::move(*auth_type);
  metadata.generation = std::move(*generation);
  metadata.access_token_chunks = *access_chunks;
  metadata.refresh_token_chunks = *refresh_chunks;
  return metadata;
}

std::optional<LegacyBitbucketCredentialMetadata> parse_legacy_bitbucket_metadata(std::string_view text) {
  auto object = parse_strict_object(text);
  if (!object) return std::nullopt;
  JsonFields fields(*object);
  LegacyBitbucketCredentialMetadata metadata;
  if (!format_version_field(fields, metadata.format_version)) return std::nullopt;
  auto auth_type = fields.text("authType", true);
  metadata.has_refresh_token = fields.boolean("hasRefreshToken");
  metadata.access_token_expires_at = fields.u64("accessTokenExpiresAt", false);
  metadata.email = fields.text("email", false);
  if (!fields.ok() || !auth_type) return std::nullopt;
  metadata.auth_type = std::move(*auth_type);
  return metadata;
}

std::optional<StoredBitbucketCredential> parse_format0_bitbucket_record(std::string_view text) {
  auto object = parse_strict_object(text);
  if (!object) return std::nullopt;
  JsonFields fields(*object);
  StoredBitbucketCredential record;
  record.auth_type = fields.text("authType", false).value_or("");
  record.email = fields.text("email", false);
  auto token = fields.text("token", true);
  record.refresh_token = fields.text("refreshToken", false);
  record.access_token_expires_at = fields.u64("accessTokenExpiresAt", false);
  record.scopes = fields.texts("scopes");
  if (!fields.ok() || !token) return std::nullopt;
  record.token = std::move(*token);
  return record;
}

std::optional<std::string> serialize_bitbucket_metadata(const StoredBitbucketCredentialMetadata& metadata) {
  Json record = Json::object();
  record["formatVersion"] = metadata.format_version;
  record["authType"] = metadata.auth_type;
  record["email"] = optional_json(metadata.email);
  record["accessTokenExpiresAt"] = optional_json(metadata.access_token_expires_at);
  record["scopes"] = Json::array();
  for (const std::string& scope : metadata.scopes) record["scopes"].push_back(scope);
  record["generation"] = metadata.generation;
  record["accessTokenChunks"] = metadata.access_token_chunks;
  record["refreshTokenChunks"] = metadata.refresh_token_chunks;
  try {
    return record.dump();
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

}  // namespace tw::credentials
