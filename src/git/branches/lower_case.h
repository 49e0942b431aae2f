// Unicode lower-case forms of names and paths: the ordering key of branch lists and the
// folding behind repository identifiers.
#pragma once

#include <string>
#include <string_view>

namespace tw::git {

// The lower-case form of valid UTF-8 text, letter by letter (U+0130 becomes "i" with a
// combining dot, as the full mapping has it). Invalid bytes are kept as they are.
std::string unicode_lower(std::string_view text);

}  // namespace tw::git
