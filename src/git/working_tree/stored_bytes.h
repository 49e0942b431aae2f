// Exact bytes of a file as Git stores it (index stages, HEAD) and as it lies in the work
// tree, never decoded, never passed through textconv or filters: what the encoding checks
// of the hunk and conflict commands look at.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "git/runner.h"

namespace tw::git {

// `git cat-file blob <object>`; none when the object does not exist or cannot be read.
std::optional<std::string> blob_bytes(std::string_view root, const std::string& object, GitRunner& git);
// Stage 0 of the index (":0:path"), stages 1 to 3 of a conflict, or HEAD's version.
std::optional<std::string> index_stage_bytes(std::string_view root, int stage, const std::string& path, GitRunner& git);
std::optional<std::string> head_bytes(std::string_view root, const std::string& path, GitRunner& git);
// The work-tree file's bytes (a symbolic link gives its target); none when it is missing or
// is not a regular file or link.
std::optional<std::string> work_tree_bytes(std::string_view root, const std::string& path);

// Text the editor can show and save unchanged: valid UTF-8 without NUL bytes.
bool is_plain_text(std::string_view bytes);

}  // namespace tw::git
