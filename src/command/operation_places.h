// Where a way out of a merge or rebase writes, found from the operation's record.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command/app_paths.h"
#include "command/command.h"

namespace tw {

// The temporary worktree of the isolated operation its record names (as `isolated` says), else
// the repository's own folder (as `in_place` says). `find` reads the record of the operation
// (`operation_id`, or the repository's latest); `owned_worktree` gives its worktree's folder when
// that folder is the application's own. A worktree that is not is left out, for the body to
// answer.
template <typename Find, typename OwnedWorktree>
std::vector<GatePlace> recorded_operation_places(const CommandContext& ctx,
                                                 const std::optional<std::string>& operation_id, Writes in_place,
                                                 Writes isolated, Find find, OwnedWorktree owned_worktree) {
  const std::string& root = ctx.args.repo("repoPath");
  if (auto data_dir = app_data_dir()) {
    auto found = find(data_dir.value(), ctx.args.str("repoPath"), operation_id);
    if (found && found.value() && found.value()->isolated) {
      auto folder = owned_worktree(data_dir.value(), *found.value());
      if (!folder) return {};
      return {GatePlace{root, folder.value(), isolated}};
    }
  }
  return {GatePlace{root, root, in_place}};
}

}  // namespace tw
