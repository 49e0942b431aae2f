/*
 * Measures and classifies text by code point, not by byte. Each check decodes the whole text first
 * and then counts or tests the results, so a multi-byte character is judged once and as a unit.
 */
#include "git/working_tree/text_rules.h"

#include <cstdint>
#include <vector>

namespace tw::git {
namespace {

// Decodes UTF-8 into code points; an invalid byte becomes U+FFFD and consumes one byte.
std::vector<std::uint32_t> code_points(std::string_view text) {
  std::vector<std::uint32_t> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one,
    // such as a stray continuation byte.
    std::size_t len = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    std::uint32_t cp = len == 1 ? byte : len == 2 ? (byte & 0x1F) : len == 3 ? (byte & 0x0F) : (byte & 0x07);
    bool valid = len != 0 && i + len <= text.size();
    for (std::size_t k = 1; valid && k < len; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      // Each continuation byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives
      // U+00E9.
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!valid) {
      out.push_back(0xFFFD);
      // Advancing a single byte lets decoding pick up again at the next character. A text cut off
      // after E2 82 yields two replacements.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

bool is_control(std::uint32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

// Needs decoded input: the byte A0 inside C3 A0 would look like a no-break space, yet the
// character is U+00E0.
bool is_white_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

}  // namespace

std::size_t count_scalars(std::string_view text) { return code_points(text).size(); }

bool has_control_character(std::string_view text) {
  for (std::uint32_t cp : code_points(text))
    if (is_control(cp)) return true;
  return false;
}

bool has_white_space(std::string_view text) {
  for (std::uint32_t cp : code_points(text))
    if (is_white_space(cp)) return true;
  return false;
}

MessageCheck check_message(std::string_view trimmed, std::size_t max_scalars) {
  if (trimmed.empty()) return MessageCheck::Empty;
  // The limit is inclusive: with 200, a text of 200 passes and one of 201 is too long.
  if (count_scalars(trimmed) > max_scalars) return MessageCheck::TooLong;
  return MessageCheck::Ok;
}

}  // namespace tw::git
