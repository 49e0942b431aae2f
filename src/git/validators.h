// Checks every outside input passes before it reaches Git. Each failure is one fixed
// Spanish sentence that the interface shows unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

// The top-level folder of the work tree that contains `folder`, as Git prints it.
Result<std::string> resolve_repository_root(std::string_view folder, GitRunner& git);

// 7 to 64 ASCII hexadecimal digits, untrimmed.
Status validate_commit_hash(std::string_view text);

// Git's branch-name rules (check-ref-format --branch, run in `folder`), after our own
// checks for blank names, surrounding spaces and a leading hyphen.
Status validate_branch_name(std::string_view folder, std::string_view name, GitRunner& git);

// A path relative to the repository: no drive or root prefix, no ".." anywhere, and no
// ".git" component in any letter case (Git's own folder, which Git never tracks).
Status validate_relative_path(std::string_view path);

// A relative path that names one file: the checks above, and "/"-separated plain names only
// (no "", ".", "..", or trailing "/"), so it can never stand for a folder or the whole tree.
Status validate_file_path(std::string_view path);

// For commands that change the work tree: the relative path checks, then the path as the
// file system resolves it under `root` (symbolic links followed as far as the path exists)
// must not lie inside the repository's Git folders.
Status validate_work_tree_path(const std::string& root, std::string_view path, GitRunner& git);

// [path] or [old path, path] to put after Git's "--".
Result<std::vector<std::string>> collect_pathspecs(const std::string& path, const std::optional<std::string>& old_path);

}  // namespace tw::git
