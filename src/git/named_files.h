// Files named in a sentence the user reads: the first few, and how many more.
#pragma once

#include <string>
#include <vector>

namespace tw::git {

// How many files a sentence names before it counts the rest.
inline constexpr std::size_t kNamedFiles = 3;

// "«a»", "«a», «b», «c» y 2 más".
std::string named_files(const std::vector<std::string>& paths);

}  // namespace tw::git
