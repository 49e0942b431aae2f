// The checks of a new GitLab project's fields, made before anything is sent to GitLab.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw::gitlab {

// 1 to 255 characters, no control character.
bool is_valid_project_name(std::string_view name);
// 1 to 255 bytes of ASCII letters, digits, ".", "-", "_"; a letter or digit first and last;
// no two of ".", "-", "_" side by side.
bool is_valid_project_path(std::string_view path);
// At most 500 characters, no control character (so no line break or tab).
bool is_valid_project_description(std::string_view description);
// The default branch rule: 1 to 255 bytes, no control, blank or ~^:?*[\, no "..", "@{",
// no leading "/", no trailing "." or "/", no piece starting with "." or ending with ".lock".
bool is_valid_git_ref_name(std::string_view name);

}  // namespace tw::gitlab
