#include "credentials/bitbucket_chunks.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "background/keyed_turn.h"
#include "credentials/bitbucket_record.h"
#include "credentials/store.h"
#include "credentials/validators.h"

namespace tw::credentials {
namespace {

using platform::SecretOutcome;

constexpr std::string_view kChunkTooLong =
    "Un fragmento del token de Bitbucket supera el límite del almacén seguro del sistema.";

std::atomic<std::uint64_t> generation_counter{1};

std::string hex(unsigned __int128 value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789abcdef"[static_cast<unsigned>(value & 0xF)]);
    value >>= 4;
  } while (value != 0);
  return digits;
}

bool is_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

Err message(ErrKind kind, std::string_view text) { return Err(kind, std::string(text)); }

}  // namespace

std::string new_bitbucket_generation() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  const unsigned __int128 now = nanoseconds > 0 ? static_cast<unsigned __int128>(nanoseconds) : 0;
  const std::uint64_t counter = generation_counter.fetch_add(1);
  return hex(now) + "-" + hex(static_cast<unsigned>(getpid())) + "-" + hex(counter);
}

std::string bitbucket_chunk_account(std::string_view generation, std::string_view kind, std::size_t index) {
  std::string account(kBitbucketWebHost);
  account.append(":v2:").append(generation).append(":").append(kind).append(":");
  return account + std::to_string(index);
}

std::size_t bitbucket_chunk_count(std::size_t bytes) {
  return (bytes + kBitbucketChunkBytes - 1) / kBitbucketChunkBytes;
}

Result<std::size_t> write_chunked_store_secret(const platform::SecretStore& store, std::string_view generation,
                                               std::string_view kind, std::string_view token) {
  OutOfTurn away;  // see store.h
  if (!is_valid_bitbucket_generation(generation) || !is_valid_stored_token(token))
    return message(ErrKind::Validation, kBitbucketPrepare);
  const std::size_t count = bitbucket_chunk_count(token.size());
  for (std::size_t index = 0; index < count; ++index) {
    auto entry = store.open(kBitbucketService, bitbucket_chunk_account(generation, kind, index));
    if (!entry) return message(ErrKind::Io, kOpenStoreMessage);
    const SecretOutcome written = store.write(*entry, token.substr(index * kBitbucketChunkBytes, kBitbucketChunkBytes));
    if (written == SecretOutcome::TooLong) return message(ErrKind::Io, kChunkTooLong);
    if (written != SecretOutcome::Ok) return message(ErrKind::Io, kBitbucketSave);
  }
  return count;
}

Result<std::string> read_chunked_store_secret(const platform::SecretStore& store, std::string_view generation,
                                              std::string_view kind, std::size_t count) {
  if (!is_valid_bitbucket_generation(generation) || count < 1 || count > kMaxBitbucketChunks)
    return message(ErrKind::Authentication, kBitbucketIncomplete);
  std::string token;
  for (std::size_t index = 0; index < count; ++index) {
    auto chunk = read_store_text(store, kBitbucketService, bitbucket_chunk_account(generation, kind, index),
                                 kBitbucketTokenRead);
    if (!chunk) return chunk.err();
    if (!chunk.value()) return message(ErrKind::Authentication, kBitbucketIncomplete);
    const std::string& piece = *chunk.value();
    const bool last = index + 1 == count;
    const bool sized =
        last ? !piece.empty() && piece.size() <= kBitbucketChunkBytes : piece.size() == kBitbucketChunkBytes;
    if (!sized || !is_ascii(piece)) return message(ErrKind::Authentication, kBitbucketIncomplete);
    token += piece;
  }
  if (!is_valid_stored_token(token)) return message(ErrKind::Authentication, kBitbucketIncomplete);
  return token;
}

Status delete_chunked_store_secret(const platform::SecretStore& store, std::string_view generation,
                                   std::string_view kind, std::size_t count) {
  OutOfTurn away;  // see store.h
  if (!is_valid_bitbucket_generation(generation) || count > kMaxBitbucketChunks)
    return message(ErrKind::Io, kBitbucketDelete);
  bool failed = false;
  for (std::size_t index = 0; index < count; ++index) {
    auto entry = store.open(kBitbucketService, bitbucket_chunk_account(generation, kind, index));
    if (!entry) return message(ErrKind::Io, kOpenStoreMessage);
    if (store.remove(*entry) == SecretOutcome::Failure) failed = true;
  }
  if (failed) return message(ErrKind::Io, kBitbucketDelete);
  return ok_status();
}

}  // namespace tw::credentials
