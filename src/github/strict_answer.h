// A fast strict reader for GitHub's answers. It applies the rules of parse_strict_json
// (exactly one JSON value with space, tab, line feed or carriage return around it at most;
// strings of valid UTF-8 without raw control characters; no key given twice in any object,
// skipped members included) but builds only what the records read: a member of an object
// whose key is not among `keep` is checked and skipped instead of built. With `keep` empty
// every value is built. Numbers are typed as the JSON library types them (a non-negative
// integer as unsigned, a negative one as signed, a fraction, an exponent or an integer
// beyond 64 bits as floating point). Nesting deeper than 512 levels is refused.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "core/json.h"

namespace tw::github {

std::optional<Json> parse_strict_answer(std::string_view text, std::span<const std::string_view> keep = {});

}  // namespace tw::github
