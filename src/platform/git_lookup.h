// Finding programs to run. Nothing is cached: every call looks again, so a program
// installed while the application runs is found by the next call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw::platform {

// Whether `path` (links followed) is a regular file this process may execute.
bool is_executable_file(const std::string& path);

// The first executable regular file called `name` in the folders of `path_value` (a
// PATH-style list). Relative entries are skipped, so nothing runs from the current folder.
std::optional<std::string> find_executable_in(std::string_view path_value, std::string_view name);

// The same over the process's PATH; none when PATH is unset.
std::optional<std::string> find_executable_on_path(std::string_view name);

// Git to run: found on PATH, else the usual install locations, else the bare name "git"
// (which the process layer refuses to start with the system's "not found" text).
std::string find_git_executable();

}  // namespace tw::platform
