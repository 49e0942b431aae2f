// The commands that change local and remote branches. Each validates the names it is given
// (exactly as received: surrounding blanks and a leading "-" are refused, not trimmed),
// checks that the branches and remotes it needs exist, then runs one changing Git command.
// Names reach Git as full reference names or after --end-of-options, never as options.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

inline constexpr std::string_view kRenameBlocked =
    "No se puede renombrar una rama mientras haya una operación de merge o rebase pendiente.";
inline constexpr std::string_view kDeleteBlocked =
    "Esta rama participa en un merge aislado pendiente y no puede eliminarse.";

// The event that carries a switch's hook notice to the pages: {repoPath, branch, message}.
inline constexpr std::string_view kSwitchHookNoticeEvent = "branch-switch-hook-notice";

// A switch that happened. `hook_notice` holds the text of a hook that failed after HEAD had
// moved (post-checkout): Git answers with the failure, but the branch is checked out.
struct SwitchOutcome {
  std::string output;  // Git's standard output, trimmed; after a failed hook, the hook's text
  std::optional<std::string> hook_notice;
};

// Creates `name` and switches to it: at HEAD, or at a local branch, a commit hash, or a
// remote-tracking branch named by `start_point`; never with an upstream.
Result<SwitchOutcome> create_branch(std::string_view root, std::string_view name,
                                    const std::optional<std::string>& start_point, GitRunner& git);

// `data_dir` holds the pending merge and rebase operations; `repo_path` is the repository
// argument as received, which names the repository in those files.
Status rename_branch(std::string_view data_dir, std::string_view repo_path, std::string_view root,
                     std::string_view current_name, std::string_view new_name, GitRunner& git);

Result<SwitchOutcome> checkout_branch(std::string_view root, std::string_view name, GitRunner& git);

// Switches to the local branch of the remote branch's name, creating it with the remote
// branch as upstream when it does not exist.
Result<SwitchOutcome> checkout_remote_branch(std::string_view root, std::string_view remote_branch, GitRunner& git);

// Safe deletion (`git branch -d`): Git refuses a branch that is not merged.
Status delete_branch(std::string_view data_dir, std::string_view repo_path, std::string_view root,
                     std::string_view name, GitRunner& git);

Result<std::string> set_branch_upstream(std::string_view root, std::string_view branch_name, std::string_view upstream,
                                        GitRunner& git);

// `git push <remote> --delete` of the branch, with Git's own credential handling.
Result<std::string> delete_remote_branch(std::string_view root, std::string_view remote_name,
                                         std::string_view branch_name, GitRunner& git);

}  // namespace tw::git
