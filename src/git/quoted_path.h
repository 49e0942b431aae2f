// Paths as Git prints them when core.quotePath or special characters make it quote them.
#pragma once

#include <string>
#include <string_view>

namespace tw::git {

// A path as Git prints it: a text in double quotes is C-unquoted, anything else is kept.
std::string unquote_git_path(std::string_view field);

}  // namespace tw::git
