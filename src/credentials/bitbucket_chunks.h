// Bitbucket tokens cut into chunks of at most 900 bytes, one store entry per chunk, named by
// generation, kind ("access" or "refresh") and index.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/secret_store.h"

namespace tw::credentials {

inline constexpr std::size_t kBitbucketChunkBytes = 900;
inline constexpr std::size_t kMaxBitbucketChunks = 5;

inline constexpr std::string_view kBitbucketDelete = "No se pudo quitar la credencial de Bitbucket del almacén seguro.";
inline constexpr std::string_view kBitbucketSave =
    "Bitbucket validó el token, pero no se pudo guardar en el almacén seguro del sistema.";
inline constexpr std::string_view kBitbucketTokenRead = "No se pudo leer la sesión de Bitbucket del almacén seguro.";

// A new generation id: hex of the time in nanoseconds, the process id and a process-wide
// counter starting at 1, joined by "-".
std::string new_bitbucket_generation();

// The account name of one chunk entry.
std::string bitbucket_chunk_account(std::string_view generation, std::string_view kind, std::size_t index);

// Chunks a token of this many bytes takes (rounded up).
std::size_t bitbucket_chunk_count(std::size_t bytes);

// Writes the token's chunks; the number written, or a message (pieces already written stay).
Result<std::size_t> write_chunked_store_secret(const platform::SecretStore& store, std::string_view generation,
                                               std::string_view kind, std::string_view token);

// Reads `count` chunks back and joins them; the incomplete-session message when one is
// missing or damaged.
Result<std::string> read_chunked_store_secret(const platform::SecretStore& store, std::string_view generation,
                                              std::string_view kind, std::size_t count);

// Removes `count` chunks; a missing chunk is fine; every index is tried.
Status delete_chunked_store_secret(const platform::SecretStore& store, std::string_view generation,
                                   std::string_view kind, std::size_t count);

}  // namespace tw::credentials
