// The commit a hexadecimal hash names, as a full hash.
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

}  // namespace tw::git
