// Whether a folder is the top of a Git work tree, told from its ".git" entry the way Git finds
// a repository, without running Git: the watcher refuses any other folder (a watch over "/"
// or a home folder would walk and hold every folder below it).
#pragma once

#include <string>

namespace tw::watcher {

// `folder` (canonical) holds ".git" as a repository folder (with HEAD, objects and refs), or
// as the file of a linked worktree or submodule ("gitdir: PATH") whose folder holds HEAD.
bool is_work_tree_top(const std::string& folder);

}  // namespace tw::watcher
