// Addresses and access pattern of the stored sign-ins: every provider entry is opened, read,
// written and removed through these helpers, which turn the store's outcomes into the fixed
// Spanish messages (the store's own error texts never reach a caller).
//
// A store call may wait minutes on the keyring's unlock prompt: each one runs out of turn (see
// OutOfTurn), so the calls queued behind its command (those without a repository share one
// queue) and the writes to its repository go on meanwhile.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/secret_store.h"

namespace tw::credentials {

inline constexpr std::string_view kGitHubService = "com.mosslantern.app.github";
inline constexpr std::string_view kGitLabService = "com.tarnwick.app.gitlab";
inline constexpr std::string_view kBitbucketService = "com.tarnwick.app.bitbucket";

// The providers' web hosts: the account names of the main entries, and the only hosts the
// stored sign-ins are handed to.
inline constexpr std::string_view kGitHubWebHost = "github.com";
inline constexpr std::string_view kGitLabWebHost = "gitlab.com";
inline constexpr std::string_view kBitbucketWebHost = "bitbucket.org";

inline constexpr std::string_view kOpenStoreMessage = "No se pudo abrir el almacén seguro del sistema.";

using platform::SecretStore;

// Reads one entry: its text, none when nothing is stored, or `read_message` on failure.
Result<std::optional<std::string>> read_store_text(const SecretStore& store, std::string_view service,
                                                   std::string_view account, std::string_view read_message);

// Replaces one entry with `text`; `write_message` on failure (too long included).
Status write_store_text(const SecretStore& store, std::string_view service, std::string_view account,
                        std::string_view text, std::string_view write_message);

// Removes one entry; nothing stored counts as success; `delete_message` on failure.
Status delete_store_text(const SecretStore& store, std::string_view service, std::string_view account,
                         std::string_view delete_message);

// Removes every entry of a service (left-overs included); nothing stored counts as success.
Status delete_service_entries(const SecretStore& store, std::string_view service, std::string_view delete_message);

}  // namespace tw::credentials
