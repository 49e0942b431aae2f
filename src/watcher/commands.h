// The watcher commands and the operation behind both.
#pragma once

#include <optional>
#include <string>

#include "app/command.h"
#include "watcher/watcher_manager.h"

namespace tw::watcher {

// Stops the active watcher when `path` is none or equals its path byte for byte, and waits
// for its thread. Does nothing when the manager's lock is unusable.
void stop_active_watcher(RepositoryWatcherManager& manager, const std::optional<std::string>& path);

Result<Json> cmd_start_repository_watcher(const CommandContext& ctx);
Result<Json> cmd_stop_repository_watcher(const CommandContext& ctx);

}  // namespace tw::watcher
