// The application's managed state objects and their registration order.
#pragma once

#include "app/provider_credentials.h"
#include "bitbucket/auth_state.h"
#include "command/state_registry.h"
#include "git/merge_operations/merge_coordinator.h"
#include "git/rebase_operations/rebase_coordinator.h"
#include "github/auth_state.h"
#include "gitlab/auth_state.h"
#include "startup/startup_state.h"
#include "terminal/session_store.h"
#include "watcher/watcher_manager.h"

namespace tw {

// Must run before the first command is dispatched: read_request refuses a command that declares,
// for example, StateNeed::MergeCoordinator while the registry has none.
inline void register_managed_states(StateRegistry& registry) {
  registry.manage<GitHubAuthState>();
  registry.manage<GitLabAuthState>();
  registry.manage<BitbucketAuthState>();
  registry.manage<RepositoryWatcherManager>();
  registry.manage<MergeCoordinator>();
  registry.manage<RebaseCoordinator>();
  registry.manage<TerminalSessionStore>();
  registry.manage<StartupState>();
  // Unlike the states, this is process-wide: registering a second registry installs the same
  // provider object again.
  install_app_provider_credentials();
}

}  // namespace tw
