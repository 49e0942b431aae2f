#include "git/merge_operations/in_place_records.h"

#include <fmt/format.h>

#include "git/branch_tip.h"
#include "git/folder_check.h"
#include "git/merge_operations/merge_execution.h"
#include "git/merge_operations/merge_log.h"
#include "git/merge_operations/merge_store.h"
#include "git/operations/git_at_work.h"
#include "git/operations/reset_blockers.h"
#include "git/operations/stop_work.h"
#include "git/served_command.h"
#include "git/validators.h"

namespace tw::git::merges {

namespace {

constexpr const char* kStrandedDetail =
    "El merge se detuvo antes de crear su commit y dejó su resultado preparado en el índice. Aborta el merge para "
    "volver al punto de partida; tus cambios sin preparar y tus archivos sin seguimiento se conservan. O limpia la "
    "operación para terminarla dejando el índice y tus archivos tal como están.";

enum class InPlaceState {
  GitWorking,  // a Git still works in the repository: nothing may be read or done yet
  Settled,     // Git's merge state, a moved branch or an untouched index: the record adds nothing
  Stranded,    // the merge's result staged on the branch's start, with nothing else to explain it
};

// What the record's merge left at `root`, the repository's work tree.
Result<InPlaceState> in_place_state(std::string_view root, const MergeOperation& operation, GitRunner& git) {
  if (const std::optional<GateRefusal> gate = open_write_gate(); gate && gate->git_at_work)
    return InPlaceState::GitWorking;
  // Git's own merge state speaks for the merge, as after any merge stopped on conflicts.
  if (has_merge_head(root, git)) return InPlaceState::Settled;
  // The branch moved on (the merge committed, or the user went on) or is no longer checked
  // out: the record's start is nothing to go back to.
  auto checked_out = trim_git_output(run_git(git, root, {"symbolic-ref", "-q", "HEAD"}));
  if (!checked_out || checked_out.value() != "refs/heads/" + operation.target_branch) return InPlaceState::Settled;
  auto tip = read_branch_tip(root, operation.target_branch, git);
  if (!tip || tip.value() != operation.target_head_before) return InPlaceState::Settled;
  // A record is kept only for a merge started on an index that was HEAD's. The merge's result
  // is staged only while the index holds exactly the tree it stages: any other index holds the
  // user's own work (after a reset, or beside the result), which an abort would lose.
  if (index_matches_head(root, git)) return InPlaceState::Settled;
  if (!operation.staged_tree || !index_holds_tree(root, *operation.staged_tree, git)) return InPlaceState::Settled;
  return InPlaceState::Stranded;
}

// The repository's work tree, when the folder is still a repository.
std::optional<std::string> work_tree_of(std::string_view repo_path, GitRunner& git) {
  if (!is_folder(std::string(repo_path))) return std::nullopt;
  auto root = resolve_repository_root(repo_path, git);
  if (!root) return std::nullopt;
  return std::move(root).value();
}

Status drop(std::string_view data_dir, const MergeOperation& operation) {
  log_merge_event(operation, "settled", "nothing left of the merge in the workspace");
  return remove_merge_operation(data_dir, operation.operation_id);
}

}  // namespace

std::optional<std::string> staged_merge_tree(std::string_view root, std::string_view source, GitRunner& git) {
  const platform::ChildOutcome merged = git.run(GitCall{
      std::string(root), {"merge-tree", "--write-tree", "--no-messages", "HEAD", "refs/heads/" + std::string(source)}});
  if (merged.failure != platform::ChildFailure::None || merged.exit_code != 0) return std::nullopt;
  std::string tree = trim_git_output(merged.out.substr(0, merged.out.find('\n')));
  if (!validate_commit_hash(tree)) return std::nullopt;
  return tree;
}

bool index_matches_head(std::string_view root, GitRunner& git) {
  return git_succeeds(git, root, {"diff-index", "--cached", "--quiet", "HEAD", "--"});
}

bool index_holds_tree(std::string_view root, const std::string& tree, GitRunner& git) {
  if (!validate_commit_hash(tree)) return false;
  return git_succeeds(git, root, {"diff-index", "--cached", "--quiet", "--no-ext-diff", tree, "--"});
}

Result<std::optional<MergeOperation>> refresh_in_place_record(std::string_view data_dir, std::string_view repo_path,
                                                              MergeOperation operation, GitRunner& git) {
  const std::optional<std::string> root = work_tree_of(repo_path, git);
  // A repository that is gone keeps nothing the record could restore.
  auto state = root ? in_place_state(*root, operation, git) : Result<InPlaceState>(InPlaceState::Settled);
  if (!state) return state.err();
  if (state.value() == InPlaceState::GitWorking) {
    // Answered, never stored: nothing is read from a merge Git is still writing.
    operation.status = std::string(kMergeWaiting);
    operation.failure_detail = operations::still_working_on("merge");
    return std::optional<MergeOperation>(std::move(operation));
  }
  if (state.value() == InPlaceState::Settled) {
    if (auto dropped = drop(data_dir, operation); !dropped) return dropped.err();
    return std::optional<MergeOperation>{};
  }
  operation.status = std::string(kMergeFailed);
  operation.failure_detail = kStrandedDetail;
  if (auto stored = store_merge_operation(data_dir, operation); !stored) return stored.err();
  return std::optional<MergeOperation>(std::move(operation));
}

Status settle_in_place_record(std::string_view data_dir, std::string_view repo_path, MergeOperation operation,
                              GitRunner& git) {
  auto pending = refresh_in_place_record(data_dir, repo_path, std::move(operation), git);
  if (!pending) return pending.err();
  if (!pending.value()) return ok_status();
  if (pending.value()->status == kMergeWaiting) return Err(ErrKind::Locked, operations::kGitStillWorking);
  return Err(ErrKind::Validation, pending.value()->failure_detail.value_or(kStrandedDetail));
}

Result<bool> in_place_merge_stranded(std::string_view data_dir, std::string_view root, const MergeOperation& operation,
                                     GitRunner& git) {
  auto state = in_place_state(root, operation, git);
  if (!state) return state.err();
  if (state.value() == InPlaceState::GitWorking) return Err(ErrKind::Locked, operations::kGitStillWorking);
  if (state.value() == InPlaceState::Stranded) return true;
  if (auto dropped = drop(data_dir, operation); !dropped) return dropped.err();
  return false;
}

Result<MergeOperationResult> abort_stranded_merge(std::string_view data_dir, std::string_view root,
                                                  MergeOperation operation, GitRunner& git) {
  // `--merge` resets the index and the files whose staged content differs from the start, and
  // refuses rather than lose a change made to such a file since; the user's other unstaged
  // changes and untracked files stay as they are.
  // The start is read back from the record: a hash, never taken for an option or a path.
  if (auto valid = validate_commit_hash(operation.target_head_before); !valid) return valid.err();
  // An edit of the user's to a file the merge staged would stop Git's reset: said before Git runs,
  // with the way out that keeps it.
  if (auto free = operations::refuse_edits_over_staged(
          root, operation.target_head_before, "merge",
          ", o limpia la operación para terminarla dejando el índice y tus archivos tal como están", git);
      !free)
    return free.err();
  // What the user staged beside the result is copied aside first: the reset takes it. The
  // result the merge staged is the record's, Git's own.
  operations::StoppedWork stopped{
      operations::WayOutReset::Merge, operation.target_head_before, {}, "merge", "abortar el merge"};
  if (operation.staged_tree && validate_commit_hash(*operation.staged_tree))
    stopped.written_trees.push_back(*operation.staged_tree);
  auto kept = operations::keep_stopped_work(root, stopped, git);
  if (!kept) return kept.err();
  auto reset = trim_git_output(run_git(git, root, {"reset", "-q", "--merge", operation.target_head_before, "--"}));
  if (!reset) return operations::refused_after_keeping(reset.err(), kept.value(), git);
  operation.status = std::string(kMergeAborted);
  log_merge_event(operation, "aborted", "staged merge result reset to the target's start");
  const std::string notice = kept.value().notice();
  if (auto removed = remove_merge_operation(data_dir, operation.operation_id); !removed)
    return notice.empty() ? removed.err() : removed.err().with_message(removed.error() + "\n" + notice);
  return MergeOperationResult{operation.status,
                              operations::output_after_keeping(kept.value(), std::move(reset).value()),
                              std::move(operation), kept.value().files()};
}

Status quit_stranded_merge(std::string_view data_dir, const MergeOperation& operation) {
  log_merge_event(operation, "quit", "record dropped; the staged result and the work tree kept as they are");
  return remove_merge_operation(data_dir, operation.operation_id);
}

}  // namespace tw::git::merges
