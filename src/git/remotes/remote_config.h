// Adding, editing and removing a repository's remote definitions with `git remote`. Every
// name is checked before Git runs and reaches Git after "--end-of-options"; every URL is
// trimmed and refused when it would read as an option.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

// `git remote add` (and `set-url --push` for a separate push URL, undone by removing the
// remote when it fails); Git's trimmed output.
Result<std::string> add_git_remote(std::string_view root, std::string_view name, std::string_view url,
                                   const std::optional<std::string>& push_url, GitRunner& git);

struct RemoteEdit {
  std::string old_name;
  std::string new_name;
  std::optional<std::string> fetch_url;  // none: keep
  std::optional<std::string> push_url;   // none: keep (or follow the fetch URL); "": the fetch URL
};

// Renames and re-points one remote as a whole: every check and read first, then the
// changes; a failed change puts back what was changed and a failed restore is named in the
// same message. The success sentence.
Result<std::string> update_remote(std::string_view root, const RemoteEdit& edit, GitRunner& git);

// `git remote remove`; Git's trimmed output.
Result<std::string> delete_remote(std::string_view root, std::string_view name, GitRunner& git);

}  // namespace tw::git
