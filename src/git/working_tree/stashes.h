// Git's stash: saving every change (untracked files included) under a message, listing,
// applying with the staged state, applying and dropping, and dropping.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

struct StashEntry {
  std::string reference;
  std::string message;
};

Json to_json(const StashEntry& entry);

// Exactly "stash@{" digits "}".
Status validate_stash_reference(std::string_view reference);
std::vector<StashEntry> parse_stash_entries(std::string_view output);

// `git` with `stash` and `rest`, the patch applier Git runs inside (a pathspec push, an apply
// with --index) pinned to apply the stashed lines as they are, whatever apply.whitespace says.
GitArgs stash_command(std::initializer_list<std::string> rest);

// In a repository root already resolved (the dispatcher's repository argument).
Result<std::vector<StashEntry>> list_stashes(const std::string& root, GitRunner& git);
Result<std::string> create_stash(const std::string& root, const std::string& message, GitRunner& git);
// "apply", "pop" or "drop" on a validated reference; Git's output trimmed. Apply and pop
// restore the stash's staged part as staged ("--index") when `restore_index` says so; without
// it every change lands unstaged. A pop drops the stash only once it applied without conflicts.
Result<std::string> apply_stash(const std::string& root, const std::string& reference, bool restore_index,
                                GitRunner& git);
Result<std::string> pop_stash(const std::string& root, const std::string& reference, bool restore_index,
                              GitRunner& git);
Result<std::string> drop_stash(const std::string& root, const std::string& reference, GitRunner& git);

}  // namespace tw::git
