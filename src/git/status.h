// One snapshot of a working tree: branch, distance to the upstream, every changed,
// untracked and conflicted file, and the operations in progress.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

struct StatusEntry {
  std::string path;
  std::optional<std::string> old_path;  // renames and copies
  std::string status;                   // X and Y joined
  std::string index_status;             // X
  std::string worktree_status;          // Y
  std::string kind;                     // "untracked", "conflict", "added", "deleted", "renamed" or "modified"
};

struct RepositoryStatus {
  std::string name;
  std::string root;
  std::string branch = "Sin rama";
  std::int32_t ahead = 0;
  std::int32_t behind = 0;
  std::optional<std::string> upstream;  // "remote/branch" as configured; none without upstream
  // The upstream is configured but its branch is gone (deleted on the remote and pruned):
  // ahead and behind are 0 then, though no commit of the branch may be published.
  bool upstream_gone = false;
  bool clean = true;
  bool merge_in_progress = false;
  bool rebase_in_progress = false;
  bool cherry_pick_in_progress = false;
  // REVERT_HEAD exists: a revert stopped, to be continued or aborted like a cherry-pick.
  bool revert_in_progress = false;
  // A cherry-pick or revert this application ran stopped before its commit, its result staged
  // with nothing of Git's to explain it (working_tree/pick_records.h): the flag of its verb is
  // set with this one, and only its abort, back to the start, is offered.
  bool pick_interrupted = false;
  // Of those, one whose abort (or way back to the start) was interrupted: it is to run again.
  bool pick_abort_interrupted = false;
  std::vector<StatusEntry> files;
};

// The arguments of the status run.
std::vector<std::string> status_query();

// Fills branch, upstream, ahead, behind and files from the output of the status run.
void parse_status_output(std::string_view text, RepositoryStatus& status);

// The last component of the root, or "Repositorio".
std::string repository_name(std::string_view root);

// The status run alone: branch, upstream, ahead, behind, clean and files.
Result<RepositoryStatus> read_working_tree_status(std::string_view root, GitRunner& git);

// The status run, then the probes for a merge, a rebase and a cherry-pick in progress; with a
// data folder, also the record of a cherry-pick or revert interrupted before its commit.
Result<RepositoryStatus> read_repository_status(std::string_view root, GitRunner& git, std::string_view data_dir = {});
// Takes runs of a status's entries as JSON array texts, in their order.
using EntryRuns = std::function<void(std::string entries)>;

// The same read as JSON text, to_json_text of its records, written while Git is writing.
// With `runs`, the entries go out as they are written, in runs of about kEntryRunBytes,
// and the answer's "files" holds only the entries after the last run: the runs followed by
// those make the whole list. A failed read may have sent runs before its error.
inline constexpr std::size_t kEntryRunBytes = 64 * 1024;
Result<std::string> read_repository_status_text(std::string_view root, const EntryRuns& runs, GitRunner& git,
                                                std::string_view data_dir = {});

Json to_json(const StatusEntry& entry);
Json to_json(const RepositoryStatus& status);
// The same value as JSON text, written straight from the records: json_text(to_json(status)).
std::string to_json_text(const RepositoryStatus& status);

}  // namespace tw::git
