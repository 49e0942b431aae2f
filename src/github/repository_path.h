// The check every command makes on a GitHub owner and repository name before it reads the
// sign-in or sends anything.
#pragma once

#include <string_view>

#include "core/result.h"

namespace tw::github {

inline constexpr std::string_view kInvalidRepositoryPath =
    "El remoto no contiene un owner o repositorio de GitHub válido.";

// True when every byte is an ASCII letter or digit, "-", "." or "_" (true for "").
bool has_only_repository_name_chars(std::string_view text);

// Each name, unchanged (nothing trimmed): 1 to 100 bytes of those characters, neither "."
// nor ".."; otherwise kInvalidRepositoryPath.
Status validate_github_repository_path(std::string_view owner, std::string_view repository);

}  // namespace tw::github
