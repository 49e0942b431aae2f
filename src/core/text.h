// Text helpers of the base layer: UTF-8 decoding, Unicode-aware trimming, splitting and
// number reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// UTF-8 with every invalid sequence replaced by U+FFFD (maximal subparts).
std::string decode_utf8_lossy(std::string_view bytes);
// The same for bytes the caller gives up: valid UTF-8 is handed back as it is, without a copy.
std::string take_utf8_lossy(std::string bytes);
// Appends one Unicode code point (at most U+10FFFF) as UTF-8.
void append_utf8(std::string& out, char32_t code_point);
bool is_valid_utf8(std::string_view bytes);

// Without leading and trailing white space as Unicode's White_Space property defines it.
std::string_view trim_view(std::string_view text);
std::string trim(std::string_view text);

// Splits at runs of Unicode white space; no empty words.
std::vector<std::string_view> split_whitespace(std::string_view text);
// Splits at every occurrence of `sep`, keeping empty pieces.
std::vector<std::string_view> split(std::string_view text, char sep);
// Splits into at most `max_pieces`; the last keeps the rest, separators included.
std::vector<std::string_view> splitn(std::string_view text, char sep, std::size_t max_pieces);
// Lines at LF, one CR before each LF dropped; a final LF starts no further line.
std::vector<std::string_view> split_lines(std::string_view text);

// Decimal numbers: an optional "+" then digits only (signed also takes "-"); none when the
// text is not such a number or does not fit.
std::optional<std::uint64_t> parse_u64(std::string_view text);
std::optional<std::uint32_t> parse_u32(std::string_view text);
std::optional<std::int32_t> parse_i32(std::string_view text);

bool starts_with(std::string_view text, std::string_view prefix);

}  // namespace tw
