// Whole-file moves between the work tree and the index, and discarding a file's unstaged
// changes. Paths are given to Git as literal pathspecs (see runner.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

struct FileTarget {
  std::string repo_path;
  std::string file_path;
  std::optional<std::string> old_path;
};

// In a repository root already resolved (the dispatcher's repository argument); the target's
// folder is unused.
Status stage_file(const std::string& root, const FileTarget& target, GitRunner& git);
Status unstage_file(const std::string& root, const FileTarget& target, GitRunner& git);
Status unstage_all_files(const std::string& root, GitRunner& git);
// kind "untracked" deletes the file; the other kinds of a status entry ("conflict", "added",
// "deleted", "renamed", "modified") restore it from the index; anything else is refused.
Status discard_file(const std::string& root, const FileTarget& target, const std::string& kind, GitRunner& git);

// True once the repository has a first commit.
bool has_head_commit(std::string_view root, GitRunner& git);

// A path list for Git: NUL bytes are refused (they would cut the argument short).
Status refuse_nul(const std::vector<std::string>& paths);

}  // namespace tw::git
