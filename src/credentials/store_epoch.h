// A per-provider disconnect counter. A renewal or sign-in poll reads the epoch before it
// starts and saves through save_if_current, so a sign-in the user disconnected while the
// request was in flight is not stored again. Deletes of the stored sign-ins bump the epoch.
//
// A save or a delete holds its provider's lock for all its keyring calls, which may wait on
// the keyring's unlock prompt: both leave their command's queue (see OutOfTurn) before they
// wait for that lock, and reading the epoch never waits for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/result.h"

namespace tw::credentials {

enum class CredentialProvider { GitHub, GitLab, Bitbucket };

inline constexpr std::string_view kDisconnectedMeanwhile =
    "La cuenta se desconectó mientras se completaba la operación; no se guardó la sesión.";

// The number of deletes done; a delete still under way is not counted yet, so a save of
// whatever was read meanwhile is refused once it is done.
std::uint64_t credential_epoch(CredentialProvider provider);

// Runs `save` only when no delete happened since `epoch` was read, with deletes held off
// until it returns; otherwise the disconnected message and nothing is saved.
Status save_if_current(CredentialProvider provider, std::uint64_t epoch, const std::function<Status()>& save);

// Runs `remove` with saves held off until it returns, then bumps the epoch.
Status remove_bumping_epoch(CredentialProvider provider, const std::function<Status()>& remove);

}  // namespace tw::credentials
