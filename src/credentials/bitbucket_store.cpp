#include "credentials/bitbucket_store.h"

#include <cstdint>
#include <string>

#include "credentials/bitbucket_chunks.h"
#include "credentials/store.h"
#include "credentials/store_epoch.h"
#include "credentials/validators.h"

namespace tw::credentials {
namespace {

constexpr std::string_view kMetadataRead = "No se pudo leer la credencial de Bitbucket del almacén seguro.";
constexpr std::string_view kAccess = "access";
constexpr std::string_view kRefresh = "refresh";

using platform::SecretStore;
using Loaded = Result<std::optional<StoredBitbucketCredential>>;

Err message(ErrKind kind, std::string_view text) { return Err(kind, std::string(text)); }

std::string legacy_account(std::string_view suffix) { return std::string(kBitbucketWebHost) + std::string(suffix); }

// The stored metadata text, none when nothing is stored, or a message.
Result<std::optional<std::string>> read_metadata_text(const SecretStore& store) {
  return read_store_text(store, kBitbucketService, kBitbucketWebHost, kMetadataRead);
}

// The current-layout metadata stored now, if the entry holds one that reads.
Result<std::optional<StoredBitbucketCredentialMetadata>> read_old_bitbucket_metadata(const SecretStore& store) {
  auto text = read_metadata_text(store);
  if (!text) return text.err();
  std::optional<StoredBitbucketCredentialMetadata> old;
  if (text.value() && bitbucket_format_version(*text.value()) == 2u) old = parse_bitbucket_metadata(*text.value());
  return old;
}

Status delete_legacy_bitbucket_entries(const SecretStore& store) {
  for (std::string_view suffix : {":access-token", ":refresh-token"}) {
    Status removed = delete_store_text(store, kBitbucketService, legacy_account(suffix), kBitbucketDelete);
    if (!removed) return removed;
  }
  return ok_status();
}

// A whole token of the one-entry-per-token layout.
Result<std::string> read_legacy_token(const SecretStore& store, std::string_view suffix) {
  auto text = read_store_text(store, kBitbucketService, legacy_account(suffix), kBitbucketTokenRead);
  if (!text) return text.err();
  if (!text.value() || !is_valid_stored_token(*text.value()))
    return message(ErrKind::Authentication, kBitbucketIncomplete);
  return std::move(*text.value());
}

Loaded checked(StoredBitbucketCredential credential) {
  Status valid = validate_bitbucket_credential(credential);
  if (!valid) return valid.err();
  return std::optional<StoredBitbucketCredential>(std::move(credential));
}

Loaded load_bitbucket_session(const SecretStore& store, const StoredBitbucketCredentialMetadata& metadata) {
  if (metadata.format_version != 2 || !is_valid_bitbucket_generation(metadata.generation))
    return message(ErrKind::Authentication, kBitbucketFormat);
  StoredBitbucketCredential credential{metadata.auth_type, metadata.email, {}, {}, metadata.access_token_expires_at,
                                       metadata.scopes};
  auto access = read_chunked_store_secret(store, metadata.generation, kAccess, metadata.access_token_chunks);
  if (!access) return access.err();
  credential.token = std::move(access.value());
  if (metadata.refresh_token_chunks != 0) {
    auto refresh = read_chunked_store_secret(store, metadata.generation, kRefresh, metadata.refresh_token_chunks);
    if (!refresh) return refresh.err();
    credential.refresh_token = std::move(refresh.value());
  }
  return checked(std::move(credential));
}

Loaded load_legacy_bitbucket_session(const SecretStore& store, const LegacyBitbucketCredentialMetadata& metadata) {
  if (metadata.format_version != 1) return message(ErrKind::Authentication, kBitbucketFormat);
  StoredBitbucketCredential credential{
      metadata.auth_type, metadata.email, {}, {}, metadata.access_token_expires_at, {}};
  auto access = read_legacy_token(store, ":access-token");
  if (!access) return access.err();
  credential.token = std::move(access.value());
  if (metadata.has_refresh_token) {
    auto refresh = read_legacy_token(store, ":refresh-token");
    if (!refresh) return refresh.err();
    credential.refresh_token = std::move(refresh.value());
  }
  return checked(std::move(credential));
}

// Whether a load rewrites a sign-in it read from an older layout.
enum class OlderLayout { Rewrite, Keep };

// Rewrites a sign-in read from an older layout in the current one: a save like the others,
// refused when a disconnect came after `epoch` was read (before the older entries were).
Loaded migrated(const SecretStore& store, std::uint64_t epoch, OlderLayout older, Loaded loaded) {
  if (!loaded || older == OlderLayout::Keep) return loaded;
  Status saved = save_if_current(CredentialProvider::Bitbucket, epoch,
                                 [&] { return save_bitbucket_credential(*loaded.value(), store); });
  if (!saved) return saved.err();
  return loaded;
}

void forget_new_chunks(const SecretStore& store, const std::string& generation, std::size_t access,
                       std::size_t refresh) {
  (void)delete_chunked_store_secret(store, generation, kAccess, access);
  (void)delete_chunked_store_secret(store, generation, kRefresh, refresh);
}

constexpr int kLoadAttempts = 3;

// `epoch` was read before `text`.
Loaded load_from_metadata(const SecretStore& store, std::uint64_t epoch, OlderLayout older, const std::string& text) {
  const auto version = bitbucket_format_version(text);
  if (version == 1u) {
    auto metadata = parse_legacy_bitbucket_metadata(text);
    if (!metadata) return message(ErrKind::Authentication, kBitbucketFormat);
    return migrated(store, epoch, older, load_legacy_bitbucket_session(store, *metadata));
  }
  if (version == 2u) {
    auto metadata = parse_bitbucket_metadata(text);
    if (!metadata) return message(ErrKind::Authentication, kBitbucketFormat);
    return load_bitbucket_session(store, *metadata);
  }
  if (version) return message(ErrKind::Authentication, kBitbucketFormat);
  auto record = parse_format0_bitbucket_record(text);
  if (!record) return message(ErrKind::Authentication, kBitbucketUnreadable);
  return migrated(store, epoch, older, checked(std::move(*record)));
}

// Chunks first, then the metadata that names them, the older per-token entries, and last
// every entry still under the service (chunks a failed clean-up or a damaged metadata entry
// left behind).
Status delete_bitbucket_entries(const SecretStore& store) {
  // Metadata that cannot be read (a locked keyring) leaves everything in place, and the
  // disconnect says the read failed.
  auto old = read_old_bitbucket_metadata(store);
  if (!old) return old.err();
  const auto& named = old.value();
  if (named && is_valid_bitbucket_generation(named->generation) && named->access_token_chunks <= kMaxBitbucketChunks &&
      named->refresh_token_chunks <= kMaxBitbucketChunks) {
    Status access = delete_chunked_store_secret(store, named->generation, kAccess, named->access_token_chunks);
    if (!access) return access;
    Status refresh = delete_chunked_store_secret(store, named->generation, kRefresh, named->refresh_token_chunks);
    if (!refresh) return refresh;
  }
  Status metadata = delete_store_text(store, kBitbucketService, kBitbucketWebHost, kBitbucketDelete);
  if (!metadata) return metadata;
  Status legacy = delete_legacy_bitbucket_entries(store);
  if (!legacy) return legacy;
  return delete_service_entries(store, kBitbucketService, kBitbucketDelete);
}

Loaded load_bitbucket(const SecretStore& store, OlderLayout older) {
  std::uint64_t epoch = credential_epoch(CredentialProvider::Bitbucket);
  auto stored = read_metadata_text(store);
  if (!stored) return stored.err();
  // A save (a renewal in another call) may switch to new chunks and remove the old ones
  // between the metadata read and the chunk reads, and a disconnect may remove what was read
  // before an older layout is rewritten: a failed load reads the metadata again and starts
  // over when it changed; no metadata any more is no sign-in.
  for (int attempt = 1; stored.value(); ++attempt) {
    Loaded loaded = load_from_metadata(store, epoch, older, *stored.value());
    if (loaded || attempt == kLoadAttempts) return loaded;
    epoch = credential_epoch(CredentialProvider::Bitbucket);
    auto again = read_metadata_text(store);
    if (!again || again.value() == stored.value()) return loaded;
    stored = std::move(again);
  }
  return std::optional<StoredBitbucketCredential>();
}

}  // namespace

Loaded load_stored_bitbucket_credential(const SecretStore& store) {
  return load_bitbucket(store, OlderLayout::Rewrite);
}

Loaded read_stored_bitbucket_credential(const SecretStore& store) { return load_bitbucket(store, OlderLayout::Keep); }

Status save_bitbucket_credential(const StoredBitbucketCredential& credential, const SecretStore& store) {
  Status valid = validate_bitbucket_credential(credential);
  if (!valid) return valid;
  auto old = read_old_bitbucket_metadata(store);
  if (!old) return old.err();
  const std::string generation = new_bitbucket_generation();

  auto access = write_chunked_store_secret(store, generation, kAccess, credential.token);
  if (!access) {
    forget_new_chunks(store, generation, bitbucket_chunk_count(credential.token.size()), 0);
    return access.err();
  }
  std::size_t refresh_chunks = 0;
  if (credential.refresh_token) {
    auto refresh = write_chunked_store_secret(store, generation, kRefresh, *credential.refresh_token);
    if (!refresh) {
      forget_new_chunks(store, generation, access.value(), bitbucket_chunk_count(credential.refresh_token->size()));
      return refresh.err();
    }
    refresh_chunks = refresh.value();
  }

  StoredBitbucketCredentialMetadata metadata{
      2,          credential.auth_type, credential.email, credential.access_token_expires_at, credential.scopes,
      generation, access.value(),       refresh_chunks};
  auto text = serialize_bitbucket_metadata(metadata);
  if (!text) {
    forget_new_chunks(store, generation, access.value(), refresh_chunks);
    return message(ErrKind::Validation, kBitbucketPrepare);
  }
  Status switched = write_store_text(store, kBitbucketService, kBitbucketWebHost, *text, kBitbucketSave);
  if (!switched) {
    forget_new_chunks(store, generation, access.value(), refresh_chunks);
    return switched;
  }
  if (old.value()) {
    const StoredBitbucketCredentialMetadata& previous = *old.value();
    forget_new_chunks(store, previous.generation, previous.access_token_chunks, previous.refresh_token_chunks);
  }
  return delete_legacy_bitbucket_entries(store);
}

Status delete_stored_bitbucket_credential(const SecretStore& store) {
  return remove_bumping_epoch(CredentialProvider::Bitbucket, [&] { return delete_bitbucket_entries(store); });
}

}  // namespace tw::credentials
