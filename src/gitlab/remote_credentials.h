// GitLab's side of the provider credentials of fetches: whether a remote gets the stored
// GitLab sign-in through Git's askpass mode. Pushes never get it (they use Git's own
// credentials), so there is no push function here.
//
// Use from the object that installs git::ProviderCredentials: ask GitLab first; a none
// answer means GitLab makes no attempt and the next provider may be asked; a present answer
// is final (the pairs to add to Git's environment, or a message that stops the fetch).
// Fetches that get the pairs must pass `--no-recurse-submodules`, as git/remotes/fetch.cpp does.
#pragma once

#include <optional>

#include "git/remotes.h"
#include "git/remotes/provider_credentials.h"
#include "platform/secret_store.h"

namespace tw::gitlab {

// None when the remote's fetch URL is not an HTTPS remote of the GitLab service, when no
// GitLab sign-in is stored, or when the sign-in lacks the "read_repository" scope. Otherwise
// the nine askpass pairs, or the message of the sign-in read, its renewal or the pairs.
// Blocks on the credential store (and the broker when the token is due): call it off the
// main thread.
std::optional<git::CredentialEnvironment> gitlab_fetch_environment(
    const git::GitRemote& remote, const platform::SecretStore& store = platform::system_secret_store());

}  // namespace tw::gitlab
