// What a saved repository's path must be: an absolute path without control characters that
// names an existing folder. Checked when a repository is remembered, and again when the list
// is read back, since the file may have been written by hand or by an older version.
#pragma once

#include <string_view>

#include "core/result.h"

namespace tw::workspace {

// Refuses a path with a control character (a line break included), one that does not exist,
// and one that is not a folder (a file, or a link to one).
Status check_saved_repository_path(std::string_view path);

// Whether an entry read back from the file may be listed: absolute, without control
// characters, and not something other than a folder. A folder that is missing now stays
// listed, as a removable disk or a network share may come back.
bool is_listable_saved_path(std::string_view path);

}  // namespace tw::workspace
