// The stored Bitbucket sign-in: a metadata entry naming a generation of token chunks. Saves
// write a new generation and switch the metadata last; older layouts are read and rewritten.
#pragma once

#include <optional>

#include "core/result.h"
#include "credentials/bitbucket_record.h"
#include "platform/secret_store.h"

namespace tw::credentials {

// None when nothing is stored; else a valid sign-in (older layouts rewritten first) or a message.
Result<std::optional<StoredBitbucketCredential>> load_stored_bitbucket_credential(
    const platform::SecretStore& store = platform::system_secret_store());

// The same, writing nothing: a sign-in of an older layout is read as it is stored. For a
// process beside the window (Git's password prompt): a rewrite there could not be ordered
// against a disconnect in the window, which only orders its own saves.
Result<std::optional<StoredBitbucketCredential>> read_stored_bitbucket_credential(
    const platform::SecretStore& store = platform::system_secret_store());

// Replaces the stored sign-in whole; after a failure the previous sign-in is still the stored one.
Status save_bitbucket_credential(const StoredBitbucketCredential& credential,
                                 const platform::SecretStore& store = platform::system_secret_store());

// Removes the sign-in: its token chunks before the metadata that names them, the older
// per-token entries, and every other entry left under the service.
Status delete_stored_bitbucket_credential(const platform::SecretStore& store = platform::system_secret_store());

}  // namespace tw::credentials
