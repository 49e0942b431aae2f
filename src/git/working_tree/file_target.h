// The checks every single-file command makes before Git runs: the path must be spelled as
// one file and name a file, a symbolic link or a submodule that the index, HEAD or the work
// tree holds (never a folder, so a command never widens to a whole tree), and a former
// path is kept only when Git's status really shows the file as moved away from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "git/runner.h"
#include "git/working_tree/staging.h"

namespace tw::git {

struct CheckedTarget {
  std::string root;
  std::string file_path;
  // The former path, only when the file was really moved away from it.
  std::optional<std::string> old_path;
  // The work-tree path is a repository of its own (an untracked nested repository or a
  // checked-out submodule).
  bool nested_repository = false;

  // Former path (when kept) then path, to put after Git's "--".
  std::vector<std::string> pathspecs() const;
};

// `root` is the repository root already resolved.
Result<CheckedTarget> check_file_target(const std::string& root, const FileTarget& target, GitRunner& git);

// The former path is dropped when it exists neither in the index nor in the work tree: a
// file renamed in the index and then edited reports a path that no longer exists anywhere
// Git looks, and naming it would make Git refuse the whole command.
void drop_vanished_old_path(CheckedTarget& target, GitRunner& git);

}  // namespace tw::git
