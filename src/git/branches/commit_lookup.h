// The commit a hexadecimal hash names, as a full hash, and the kind of a failure to find it.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

// `text` must already be 7 to 64 hexadecimal digits. Git's message when it names no commit;
// a refusal when Git's lookup lands on a reference spelled like the hash (a tag or branch
// "abc1234") rather than on a commit whose hash begins with it.
Result<std::string> resolve_commit_hash(std::string_view root, std::string_view text, GitRunner& git);

// A failure of a Git run that read the commit `commit` in `root`: of kind NotFound, told by
// that kind's sentence with Git's words as the detail, when Git failed and `root` holds no
// commit of that name; as it is otherwise (a lock, a time limit, another refusal).
Err missing_commit_kind(std::string_view root, std::string_view commit, const Err& failure, GitRunner& git);

}  // namespace tw::git
