#include "git/rebase_operations/rebase_push.h"

#include <cstdio>

#include "git/branch_checks.h"
#include "git/branch_tip.h"
#include "git/operation_files.h"
#include "git/operations/operation_ids.h"
#include "git/rebase_operations/rebase_analysis.h"
#include "git/rebase_operations/rebase_store.h"
#include "git/remotes/push.h"
#include "git/remotes/transfer.h"
#include "git/runner.h"
#include "git/validators.h"

namespace tw::git::rebases {
namespace {

constexpr const char* kNoPushState = "No hay una historia reescrita pendiente de publicar con seguridad.";
constexpr const char* kUpstreamChanged =
    "El upstream de la rama cambió desde el rebase. Revisa la configuración antes de publicar la historia reescrita.";

void report_unsaved(std::string_view error) {
  std::string line = "[mosslantern][rebase] no se pudo guardar el estado de Push seguro: ";
  line += error;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// The branch at `root` still has the upstream the rebase recorded.
Result<bool> upstream_unchanged(std::string_view root, std::string_view branch, std::string_view upstream,
                                GitRunner& git) {
  auto current = branch_upstream(root, branch, git);
  if (!current) return current.err();
  return current.value() && *current.value() == upstream;
}

}  // namespace

RebasePushState push_state_of(const RebaseOperation& operation, std::string local_head_after,
                              std::uint64_t recorded_at) {
  return RebasePushState{operation.repository_id,
                         operation.repository_path,
                         operation.branch_to_rewrite,
                         operation.upstream.value_or(""),
                         operation.upstream_head_before.value_or(""),
                         std::move(local_head_after),
                         operation.published_commits,
                         recorded_at};
}

void record_rebase_push_state(std::string_view data_dir, std::string_view repo_folder, const RebaseOperation& operation,
                              GitRunner& git) {
  if (operation.published_commits == 0 || !operation.upstream || !operation.upstream_head_before) return;
  auto head = read_branch_tip(repo_folder, operation.branch_to_rewrite, git);
  if (!head) return report_unsaved(head.error());
  if (head.value().empty()) return;
  auto stored = record_rebase_push_state(
      data_dir, push_state_of(operation, std::move(head).value(), operations::unix_millis_now()));
  if (!stored) report_unsaved(stored.error());
}

namespace {

// The state of the branch checked out at `root`, the repository `repo_path` names.
Result<std::optional<RebasePushState>> push_state_at(std::string_view data_dir, std::string_view repo_path,
                                                     std::string_view root, GitRunner& git) {
  auto branch = require_current_branch(root, git);
  if (!branch) return branch.err();
  return find_rebase_push_state(data_dir, repository_id(repo_path), branch.value());
}

}  // namespace

Result<std::optional<RebasePushState>> find_rebase_push_state(std::string_view data_dir, std::string_view repo_path,
                                                              const Result<std::string>& root, GitRunner& git) {
  if (!root) return root.err();
  return push_state_at(data_dir, repo_path, root.value(), git);
}

Result<std::string> push_with_lease(std::string_view root, std::string_view upstream, std::string_view expected,
                                    GitRunner& git) {
  auto branch = require_current_branch(root, git);
  if (!branch) return branch.err();
  if (auto checked = validate_branch_name(root, branch.value(), git); !checked) return checked.err();
  if (auto checked = validate_commit_hash(expected); !checked) return checked.err();
  auto target = validate_remote_branch(root, upstream, git);
  if (!target) return target.err();
  const auto& [remote, remote_branch] = target.value();
  const std::string remote_ref = "refs/heads/" + remote_branch;
  // Full reference names after the end of the options: a branch called "+topic" is never a
  // forced refspec, and a tag of the branch's name is never pushed in its place.
  auto args = push_arguments(root,
                             PushOrder{remote,
                                       {"--force-with-lease=" + remote_ref + ":" + std::string(expected)},
                                       {"refs/heads/" + branch.value() + ":" + remote_ref}},
                             git);
  if (!args) return args.err();
  return run_push(git, root, std::move(args).value(), std::nullopt);
}

Result<std::string> force_push_rebased_branch(std::string_view data_dir, std::string_view repo_path,
                                              const Result<std::string>& root, GitRunner& git) {
  if (!root) return root.err();
  auto found = push_state_at(data_dir, repo_path, root.value(), git);
  if (!found) return found.err();
  if (!found.value()) return Err(ErrKind::NotFound, kNoPushState);
  const RebasePushState& state = *found.value();
  auto branch = require_current_branch(root.value(), git);
  if (!branch) return branch.err();
  auto unchanged = upstream_unchanged(root.value(), branch.value(), state.upstream, git);
  if (!unchanged) return unchanged.err();
  if (!unchanged.value()) return Err(ErrKind::Validation, kUpstreamChanged);
  auto pushed = push_with_lease(root.value(), state.upstream, state.remote_head_before, git);
  // A refused lease keeps the state, so the offer stays until a push succeeds.
  if (!pushed) return pushed.err();
  if (auto removed = remove_rebase_push_state(data_dir, state.repository_id, state.branch); !removed)
    return removed.err();
  return std::move(pushed).value();
}

}  // namespace tw::git::rebases
