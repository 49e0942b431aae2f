#include "git/working_tree/history_operations.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include "core/text.h"
#include "git/branches/commit_lookup.h"
#include "git/failure_sentences.h"
#include "git/index_writes.h"
#include "git/named_files.h"
#include "git/operations/git_at_work.h"
#include "git/operations/reset_blockers.h"
#include "git/operations/stop_work.h"
#include "git/operations/worktree_list.h"
#include "git/repository_state.h"
#include "git/runner.h"
#include "git/status.h"
#include "git/validators.h"
#include "git/working_tree/identity.h"
#include "git/working_tree/pick_records.h"

namespace tw::git {
namespace {

constexpr const char* kLocalChanges = "No se puede hacer reset hard mientras haya cambios locales sin commit.";

// Ignored files do not show in the status, yet `reset --hard` silently replaces one that
// the target commit tracks (or a file or folder standing where that commit has a folder or
// a file). Every such path of the work tree: untracked or ignored files in the way.
Result<std::vector<std::string>> local_files_in_the_way(const std::string& root, const std::string& commit_hash,
                                                        GitRunner& git) {
  auto added = run_git(git, root,
                       {"diff", "--cached", "-R", "--name-only", "-z", "--no-renames", "--no-color", "--no-ext-diff",
                        "--diff-filter=A", "--end-of-options", commit_hash, "--"});
  if (!added) return added.err();
  std::vector<std::string> in_the_way;
  for (std::string_view path : split(added.value(), '\0')) {
    if (path.empty()) continue;
    // The path itself, or one of its folders standing as something other than a folder.
    for (std::size_t end = path.find('/');; end = path.find('/', end + 1)) {
      std::string prefix(path.substr(0, end));
      struct stat info {};
      bool last = end == std::string_view::npos;
      if (::lstat((root + "/" + prefix).c_str(), &info) == 0 && (last || !S_ISDIR(info.st_mode))) {
        if (in_the_way.empty() || in_the_way.back() != prefix) in_the_way.push_back(std::move(prefix));
        break;
      }
      if (last) break;
    }
  }
  return in_the_way;
}

// What keeps a hard reset from going ahead, named: changes to tracked files, untracked or
// ignored files the reset would replace, or other untracked files.
Status check_hard_reset(const std::string& root, const std::string& commit_hash, GitRunner& git) {
  auto status = read_working_tree_status(root, git);
  if (!status) return status.err();
  std::vector<std::string> untracked;
  for (const StatusEntry& entry : status.value().files) {
    if (entry.kind != "untracked") return Err(ErrKind::WouldOverwrite, kLocalChanges);
    untracked.push_back(entry.path);
  }
  if (!status.value().clean && untracked.empty()) return Err(ErrKind::WouldOverwrite, kLocalChanges);
  auto overwritten = local_files_in_the_way(root, commit_hash, git);
  if (!overwritten) return overwritten.err();
  if (!overwritten.value().empty())
    return Err(ErrKind::WouldOverwrite,
               "No se puede hacer reset hard: sobrescribiría archivos sin seguimiento o ignorados: " +
                   named_files(overwritten.value()) + ".");
  if (!untracked.empty())
    return Err(ErrKind::WouldOverwrite,
               "No se puede hacer reset hard mientras haya archivos sin seguimiento: " + named_files(untracked) + ".");
  return ok_status();
}

// The resolution left the index as HEAD has it (the user kept the current version). Git's
// continue refuses such a step as empty and leaves the operation pending; the step is
// concluded by its commit all the same, which records that it was taken and changed nothing.
bool resolution_changes_nothing(const std::string& root, GitRunner& git) {
  return git_succeeds(git, root, {"diff-index", "--cached", "--quiet", "HEAD", "--"});
}

// The reference Git keeps for the pick `verb` names while it waits.
std::string pick_head_of(std::string_view verb) { return verb == "revert" ? "REVERT_HEAD" : "CHERRY_PICK_HEAD"; }

// The commit Git's state of the pick `verb` names, empty without one.
std::string pick_head_commit(const std::string& root, std::string_view verb, GitRunner& git) {
  auto picked = trim_git_output(run_git(git, root, {"rev-parse", "-q", "--verify", pick_head_of(verb)}));
  return picked ? std::move(picked).value() : std::string();
}

// A pick `verb` of `commit_hash` that failed: stopped by Git on conflicts (its state waits for the
// user, with unmerged entries in the index), whatever Git's words; missing its commit; or as it
// came.
Err pick_failure(const std::string& root, std::string_view verb, const std::string& commit_hash, const Err& failure,
                 GitRunner& git) {
  if (failure.from_git && failure.kind == ErrKind::Git && !pick_head_commit(root, verb, git).empty()) {
    auto conflicts = operations::worktree_has_conflicts(root, git);
    if (conflicts && conflicts.value()) return explained_as(failure, ErrKind::Conflict);
  }
  return missing_commit_kind(root, commit_hash, failure, git);
}

// What a record of a pick this application ran in `root` says now (nothing without a data folder).
Result<FoundPick> recorded_pick_here(std::string_view data_dir, const std::string& root, GitRunner& git) {
  if (data_dir.empty()) return FoundPick{};
  return find_pick(data_dir, root, git);
}

// A new pick waits until a recorded one that still needs the user is taken back or settled.
Status refuse_recorded_pick(std::string_view data_dir, const std::string& root, GitRunner& git) {
  auto recorded = recorded_pick_here(data_dir, root, git);
  if (!recorded) return recorded.err();
  const FoundPick& found = recorded.value();
  if (found.state == PickState::Stranded) return Err(ErrKind::Validation, stranded_pick_text(found.record->verb));
  if (found.state == PickState::Committed || found.state == PickState::AbortInterrupted)
    return Err(ErrKind::Validation,
               "Ya hay un " + found.record->verb + " pendiente. Resuélvelo o abórtalo antes de iniciar otro.");
  return ok_status();
}

// While a rebase holds the repository, a CHERRY_PICK_HEAD beside it names the step the rebase
// was picking (a Git killed before the step's commit cleared it): no pick of its own to `action`
// ("continuar", "abortar", "terminar"). Its continue would commit the staged work under the
// step's message; the rebase's own ways out take the step.
Status refuse_inside_rebase(const std::string& root, std::string_view action, GitRunner& git) {
  if (!read_repository_state(root, git).rebase) return ok_status();
  return Err(ErrKind::Validation,
             fmt::format("No hay ningún cherry-pick que {}: el repositorio está en medio de un rebase, y lo que Git "
                         "dejó anotado es un paso de ese rebase. Continúa o aborta el rebase.",
                         action));
}

}  // namespace

Result<std::string> revert_commit(const std::string& root, const std::string& commit_hash,
                                  std::optional<std::uint64_t> mainline, GitRunner& git, std::string_view data_dir) {
  if (auto identity = require_commit_identity(root, git); !identity) return identity.err();
  if (auto hash = validate_commit_hash(commit_hash); !hash) return hash.err();
  if (mainline && *mainline == 0) return Err(ErrKind::Validation, "La línea principal del merge no es válida.");
  IndexWriteTurn turn(root);
  if (auto free = refuse_recorded_pick(data_dir, root, git); !free) return free.err();
  GitArgs args = {"revert", "--no-edit"};
  if (mainline) {
    args.push_back("-m");
    args.push_back(std::to_string(*mainline));
  }
  args.push_back(commit_hash);
  const PickRun run{"revert", commit_hash, true, mainline};
  auto reverted = trim_git_output(recorded_pick(data_dir, root, run, git, [&] { return run_git(git, root, args); }));
  if (!reverted) return pick_failure(root, "revert", commit_hash, reverted.err(), git);
  return reverted;
}

Result<std::string> cherry_pick_commit(const std::string& root, const std::string& commit_hash, GitRunner& git,
                                       std::string_view data_dir) {
  if (auto identity = require_commit_identity(root, git); !identity) return identity.err();
  if (auto hash = validate_commit_hash(commit_hash); !hash) return hash.err();
  IndexWriteTurn turn(root);
  if (auto operation = operation_in_progress(root, git))
    return Err::busy(*operation,
                     "Ya hay un " + *operation + " pendiente. Resuélvelo o abórtalo antes de iniciar otro.");
  if (auto free = refuse_recorded_pick(data_dir, root, git); !free) return free.err();
  const PickRun run{"cherry-pick", commit_hash, true, std::nullopt};
  auto picked = trim_git_output(recorded_pick(data_dir, root, run, git, [&] {
    return run_git(git, root, {"cherry-pick", commit_hash});
  }));
  if (!picked) return pick_failure(root, "cherry-pick", commit_hash, picked.err(), git);
  return picked;
}

Result<std::string> continue_cherry_pick(const std::string& root, GitRunner& git, std::string_view data_dir) {
  if (auto identity = require_commit_identity(root, git); !identity) return identity.err();
  IndexWriteTurn turn(root);
  if (auto free = refuse_inside_rebase(root, "continuar", git); !free) return free.err();
  auto recorded = recorded_pick_here(data_dir, root, git);
  if (!recorded) return recorded.err();
  if (recorded.value().state == PickState::Committed)
    return settle_committed_pick(data_dir, root, *recorded.value().record, git);
  if (recorded.value().state == PickState::Stranded)
    return Err(ErrKind::Validation, stranded_pick_text(recorded.value().record->verb));
  // What is staged may be the abort's reset, not the user's resolution: nothing to commit.
  if (recorded.value().state == PickState::AbortInterrupted)
    return Err(ErrKind::Validation, interrupted_abort_text(recorded.value().record->verb));
  auto verb = picking_in_progress(root, git);
  if (!verb) return Err(ErrKind::Validation, "No hay un cherry-pick pendiente para continuar.");
  auto status = read_working_tree_status(root, git);
  if (!status) return status.err();
  for (const StatusEntry& entry : status.value().files)
    if (entry.kind == "conflict") return Err(ErrKind::Conflict, "Todavía hay archivos con conflictos sin resolver.");
  const std::string picked_commit = pick_head_commit(root, *verb, git);
  return recorded_pick(
      data_dir, root, PickRun{*verb, picked_commit, false, std::nullopt}, git, [&]() -> Result<std::string> {
        if (resolution_changes_nothing(root, git)) {
          auto committed = trim_git_output(run_git(
              git, root, {"-c", "core.editor=true", "commit", "--allow-empty", "--no-edit", "--cleanup=strip"}));
          // A sequence of several commits started elsewhere goes on with its next one.
          if (!committed || !picking_in_progress(root, git)) return committed;
        }
        return trim_git_output(run_git(git, root, {"-c", "core.editor=true", *verb, "--continue"}));
      });
}

Result<std::string> abort_cherry_pick(const std::string& root, GitRunner& git, std::string_view data_dir) {
  IndexWriteTurn turn(root);
  if (auto free = refuse_inside_rebase(root, "abortar", git); !free) return free.err();
  auto recorded = recorded_pick_here(data_dir, root, git);
  if (!recorded) return recorded.err();
  const PickState state = recorded.value().state;
  // A way back to the start, interrupted or not, is run (again) to its end.
  if (state == PickState::Committed || state == PickState::Stranded ||
      (state == PickState::AbortInterrupted && !recorded.value().record->undo_to.empty()))
    return undo_recorded_pick(data_dir, root, *recorded.value().record, git);
  if (state == PickState::AbortInterrupted) {
    auto finished = finish_interrupted_abort(data_dir, root, *recorded.value().record, git);
    if (!finished) return finished.err();
    if (finished.value()) return std::string();
  }
  // An abort interrupted before its reset is run again: Git's abort finishes it as it would have.
  auto verb = picking_in_progress(root, git);
  if (!verb) return Err(ErrKind::Validation, "No hay un cherry-pick pendiente para abortar.");
  // Git's abort resets to HEAD and refuses over an edit of the user's to a file the pick staged:
  // said before Git runs.
  if (auto free = operations::refuse_edits_over_staged(root, "HEAD", *verb, "", git); !free) return free.err();
  // What the user staged since the stop is copied aside first: Git's reset takes it.
  auto kept = operations::keep_stopped_work(
      root, {operations::WayOutReset::Merge, "HEAD", {}, *verb, "abortar el " + *verb}, git);
  if (!kept) return kept.err();
  auto aborted = trim_git_output(recorded_abort(data_dir, root, *verb, pick_head_commit(root, *verb, git), git, [&] {
    return run_git(git, root, {*verb, "--abort"});
  }));
  if (!aborted) return operations::refused_after_keeping(aborted.err(), kept.value(), git);
  return operations::output_after_keeping(kept.value(), std::move(aborted).value());
}

Result<std::string> quit_cherry_pick(const std::string& root, GitRunner& git, std::string_view data_dir) {
  IndexWriteTurn turn(root);
  if (auto free = refuse_inside_rebase(root, "terminar", git); !free) return free.err();
  auto recorded = recorded_pick_here(data_dir, root, git);
  if (!recorded) return recorded.err();
  // A pick whose run is still under way (in another process of the application) is left to it.
  if (recorded.value().state == PickState::UnderWay) return Err(ErrKind::Locked, operations::kGitStillWorking);
  if (recorded.value().record) return quit_recorded_pick(data_dir, root, *recorded.value().record, git);
  auto verb = picking_in_progress(root, git);
  if (!verb) return Err(ErrKind::Validation, "No hay un cherry-pick pendiente para terminar.");
  auto quit = run_git(git, root, {*verb, "--quit"});
  if (!quit) return quit.err();
  return fmt::format("El {} terminó sin volver atrás: el índice y tus archivos quedan tal como estaban.", *verb);
}

Result<std::string> reset_to_commit(const std::string& root, const std::string& commit_hash, const std::string& mode,
                                    GitRunner& git) {
  if (auto hash = validate_commit_hash(commit_hash); !hash) return hash.err();
  if (mode != "soft" && mode != "mixed" && mode != "hard")
    return Err(ErrKind::Validation, "El modo de reset seleccionado no es válido.");
  IndexWriteTurn turn(root);
  if (mode == "hard")
    if (auto free = check_hard_reset(root, commit_hash, git); !free) return free.err();
  auto reset = trim_git_output(run_git(git, root, {"reset", "--" + mode, commit_hash}));
  if (!reset) return missing_commit_kind(root, commit_hash, reset.err(), git);
  return reset;
}

}  // namespace tw::git
