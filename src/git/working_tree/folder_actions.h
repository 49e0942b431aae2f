// A folder of the changes panel staged, unstaged, discarded or stashed as a whole, its
// subfolders included. Folders are named to Git with ":(top,literal)" pathspecs, so a name
// holding wildcard or magic characters is only ever that folder.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"
#include "git/working_tree/magic_pathspecs.h"

namespace tw::git {

// In a repository root already resolved (the dispatcher's repository argument).
Status change_repository_folder(const std::string& root, const std::string& folder_path, const std::string& action,
                                GitRunner& git);

// `with_head`: the repository has a first commit to reset the entries to.
Status unstage_folder(std::string_view root, const std::string& pathspec, bool with_head, GitRunner& git);
// folder_text is the folder with one trailing "/"; pathspec its ":(top,literal)" form.
Status stash_folder(std::string_view root, const std::string& folder_text, const std::string& pathspec, GitRunner& git);

}  // namespace tw::git
