// When fetches and pushes get the stored Bitbucket sign-in. A fetch of a Bitbucket HTTPS
// remote gets it whatever its scopes; a push gets it only when every push address is a
// Bitbucket HTTPS address and the sign-in is an OAuth one that may write repositories (it is
// refused without that permission, before Git runs). API-token sign-ins leave pushes to
// Git's own credentials.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bitbucket/api.h"
#include "git/remotes.h"
#include "git/remotes/provider_credentials.h"

namespace tw::bitbucket {

inline constexpr std::string_view kPushNeedsWriteScope =
    "Para hacer Push a Bitbucket, desconecta y vuelve a conectar la cuenta para conceder el permiso "
    "`repository:write`. No se cambió ninguna credencial Git del sistema.";

// True only for an OAuth sign-in that lists "repository:write" exactly.
bool has_repository_write_scope(const StoredBitbucketCredential& session);

// None when Bitbucket makes no attempt (not a Bitbucket HTTPS remote, no sign-in stored);
// else the askpass pairs or the message of the sign-in read or the pairs.
std::optional<git::CredentialEnvironment> bitbucket_fetch_environment(const Service& service,
                                                                      const git::GitRemote& remote);

// For a push to these configured push addresses (already listed, at least one): no pairs
// when one of them is not a Bitbucket HTTPS remote, when no sign-in is stored or for an
// API-token sign-in; the OAuth pairs with the write permission; else the refusal.
git::CredentialEnvironment bitbucket_push_environment(const Service& service,
                                                      const std::vector<std::string>& push_urls);

}  // namespace tw::bitbucket
