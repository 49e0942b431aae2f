// Which files a hunk patch would change. `git apply` takes the names from the patch's own
// header, so a patch is only handed to Git after its header has been read the way Git
// writes it ("a/" and "b/" prefixes, names in C quotes when Git quotes them, a TAB after a
// name holding a space) and found to name the selected file, or the path it was really
// moved from, and nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tw::git {

// `old_path` is the former path of a real move (none otherwise). Refuses a header naming
// another file, a header line Git's diff does not write, a copy, a second file and any
// line after the first "@@" that is not part of a hunk.
Status check_patch_paths(std::string_view patch, const std::string& file_path,
                         const std::optional<std::string>& old_path);

}  // namespace tw::git
