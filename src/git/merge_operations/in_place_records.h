// The record of a merge into the workspace's branch. It is stored while its Git runs (when the
// index is HEAD's at the start) and
// removed once that run has ended, whatever it answered: a merge stopped on conflicts is then
// Git's own (MERGE_HEAD) and followed from the workspace. A record that outlives its run was
// left by an application killed while Git merged. What it means is read from the workspace:
// a Git still at work there, Git's merge state, the branch moved on (the merge committed) or an
// index other than the one the merge stages (still HEAD's, or the user's work staged since) say
// that the record has nothing to add; only an index holding exactly the tree the record kept
// says that Git stopped after it staged the merge's result and before it wrote MERGE_HEAD
// (killed in the pre-merge-commit hook), with nothing but the record to explain the staged
// changes. That merge can only be aborted: the branch's start is restored as `git merge --abort`
// would, keeping the user's own unstaged changes and untracked files. Work the user staged is
// never reset: the record is dropped instead. Callers hold the merge coordinator's lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/merge_operations/merge_operation.h"
#include "git/runner.h"

namespace tw::git::merges {

// The tree a merge of the local branch `source` into HEAD at `root` stages: its clean result,
// computed without touching the index or the work tree. None when the merge has conflicts (Git
// then stops with MERGE_HEAD and stages no tree) or Git cannot tell.
std::optional<std::string> staged_merge_tree(std::string_view root, std::string_view source, GitRunner& git);

// Whether the index at `root` holds exactly HEAD's tree. A merge is recorded only when it starts
// so: staged changes of the user's own are never taken for the merge's result (a fast-forward
// carries them along; any other merge is refused by Git over them).
bool index_matches_head(std::string_view root, GitRunner& git);

// Whether the index at `root` holds exactly `tree` (a hash read back from a record), with no
// conflicted entries.
bool index_holds_tree(std::string_view root, const std::string& tree, GitRunner& git);

// The pending check of an in-place record (`operation.isolated` is false): "waiting" while a
// Git still works in the repository, answered and never stored; "failed" with a sentence that
// points to the abort, stored, when only the record explains what the merge left; otherwise
// the record is dropped and none is answered.
Result<std::optional<MergeOperation>> refresh_in_place_record(std::string_view data_dir, std::string_view repo_path,
                                                              MergeOperation operation, GitRunner& git);

// Refuses a new merge while the record's merge still needs the user (kind Locked while Git
// works, the record's sentence otherwise); a record with nothing left to say is dropped.
Status settle_in_place_record(std::string_view data_dir, std::string_view repo_path, MergeOperation operation,
                              GitRunner& git);

// Whether the record's merge stopped with its result staged and nothing but the record to
// explain it (refused, kind Locked, while a Git still works there). When it did not, the record
// is dropped, and Git's state at `root` is all there is to continue or abort.
Result<bool> in_place_merge_stranded(std::string_view data_dir, std::string_view root, const MergeOperation& operation,
                                     GitRunner& git);

// The abort of a stranded merge: the index and the files the merge changed go back to the
// branch's commit at the start (`git reset --merge`), the record goes. A file the user changed
// since the merge staged it refuses it (kind WouldOverwrite), named, with nothing changed.
Result<MergeOperationResult> abort_stranded_merge(std::string_view data_dir, std::string_view root,
                                                  MergeOperation operation, GitRunner& git);

// Why a stranded merge cannot be continued.
inline constexpr const char* kStrandedNoContinue =
    "Git detuvo este merge antes de crear su commit y no conserva su estado, así que no se puede continuar. "
    "Aborta el merge para volver al punto de partida, o limpia la operación para terminarla dejando el índice y tus "
    "archivos tal como están.";

// The end of a stranded merge that keeps what it staged: the record goes, and the index and the
// work tree stay exactly as they are (Git keeps nothing of the merge to remove).
Status quit_stranded_merge(std::string_view data_dir, const MergeOperation& operation);

}  // namespace tw::git::merges
