// Percent-decoding of "%XX" escapes, as URL readers do it: each "%" followed by two hex
// digits is the byte they name; any other "%" stays as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

// Whether a "%" at `at` starts an escape: two hex digits (either case) follow it.
bool percent_escape_at(std::string_view text, std::size_t at);

// The text with every escape replaced by its byte (a "%00" gives a NUL byte).
std::string percent_decode(std::string_view text);

}  // namespace tw
