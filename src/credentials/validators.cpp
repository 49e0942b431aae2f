/*
 * The text checks behind the sign-ins, all free of state and never failing with an error. Those
 * that look for control characters share one UTF-8 walk that stops at the first hit, while the
 * stored-token check works on plain bytes. Length limits count bytes, not characters.
 */
#include "credentials/validators.h"

#include <glib.h>

#include "core/text.h"

namespace tw::credentials {
namespace {

constexpr std::size_t kMaxTokenBytes = 4096;
constexpr std::size_t kMaxEmailBytes = 320;

// Calls `visit` with every character; invalid bytes come as U+FFFD.
template <class Visit>
bool any_character(std::string_view text, Visit visit) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if (*p == '\0') {  // the decoder below reports a NUL byte as invalid
      if (visit(0)) return true;
      ++p;
      continue;
    }
    gunichar c = g_utf8_get_char_validated(p, end - p);
    // GLib returns -1 for an invalid sequence and -2 for one cut off by the end. Both advance a
    // single byte, so decoding resumes at the next possible start.
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      // U+FFFD is not a control character. The bytes C2 85 decode to U+0085 and count as one,
      // while a lone 85 is only an invalid byte and does not.
      if (visit(0xFFFD)) return true;
      ++p;
      continue;
    }
    if (visit(c)) return true;
    p = g_utf8_next_char(p);
  }
  return false;
}

bool is_control(gunichar c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// White space (Unicode's White_Space property) anywhere in a non-empty text.
bool contains_white_space(std::string_view text) {
  // Text without white space comes back as one word of full length. "a b" gives two words, and "
  // ab" gives one of 2 bytes against 3. Empty text gives no word and would wrongly count as
  // containing some.
  const auto words = split_whitespace(text);
  return words.size() != 1 || words.front().size() != text.size();
}

}  // namespace

bool contains_control_character(std::string_view text) { return any_character(text, is_control); }

bool is_valid_session_token(std::string_view text) {
  return !text.empty() && text.size() <= kMaxTokenBytes && !contains_control_character(text);
}

bool is_valid_stored_token(std::string_view text) {
  if (text.empty() || text.size() > kMaxTokenBytes) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

bool is_valid_account_email(std::string_view text) {
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  // With "a@", at is 1 and at + 1 equals the size, so the part after it is empty; "a@b@c" fails on
  // the second search.
  if (at + 1 >= text.size() || text.find('@', at + 1) != std::string_view::npos) return false;
  if (text.size() > kMaxEmailBytes) return false;
  if (contains_control_character(text)) return false;
  // The text holds at least three bytes by now, which meets the helper's need for non-empty input.
  return !contains_white_space(text);
}

}  // namespace tw::credentials
