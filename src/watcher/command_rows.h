// The repository watcher commands as rows of the command table.
#pragma once

#include "app/command.h"
#include "watcher/commands.h"

namespace tw::watcher {

inline constexpr CommandDef kCommandRows[] = {
    {"start_repository_watcher", Mode::Sync, {StateNeed::WatcherManager}, {{"repoPath", ArgType::String}},
     &cmd_start_repository_watcher},
    {"stop_repository_watcher", Mode::Sync, {StateNeed::WatcherManager}, {{"repoPath", ArgType::OptString}},
     &cmd_stop_repository_watcher},
};

}  // namespace tw::watcher
