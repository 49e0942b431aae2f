// Character rules of the texts users type for commits, stashes and identities: lengths in
// Unicode scalar values, control characters and white space.
#pragma once

#include <cstddef>
#include <string_view>

namespace tw::git {

// Number of Unicode scalar values of a UTF-8 text (an invalid byte counts as one).
std::size_t count_scalars(std::string_view text);

// U+0000-U+001F or U+007F-U+009F anywhere in the text.
bool has_control_character(std::string_view text);

// Any character of Unicode's White_Space property.
bool has_white_space(std::string_view text);

// The same message rule for commits and stashes: empty after trimming or too long.
enum class MessageCheck { Ok, Empty, TooLong };
MessageCheck check_message(std::string_view trimmed, std::size_t max_scalars);

}  // namespace tw::git
