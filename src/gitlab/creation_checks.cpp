/*
 * Decides locally whether a new project's fields are acceptable. Name and description are measured
 * in decoded characters, while path and branch name are limited in bytes. The branch rule still
 * uses the character counter, but only to refuse control characters and broken UTF-8.
 */
#include "gitlab/creation_checks.h"

#include <cstdint>

#include "core/text.h"

namespace tw::gitlab {
namespace {

// Covers the ASCII controls, DEL and the C1 range 0x80 to 0x9F, which in UTF-8 takes two bytes and
// so needs decoded characters to be spotted.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// The number of characters, or none when one is a control character or the text is not UTF-8.
std::optional<std::size_t> count_plain_characters(std::string_view text) {
  // This must come first: the loop below trusts the lead byte and reads the following bytes
  // without a bounds check.
  if (!is_valid_utf8(text)) return std::nullopt;
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Keeps the payload bits of the lead byte; the loop then adds six bits per following byte. For
    // C3 A9 the lead gives 3, and 3 * 64 + 0x29 is 0xE9, one character from two bytes.
    char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (is_control(c)) return std::nullopt;
    ++count;
    i += length;
  }
  return count;
}

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_path_punctuation(char c) { return c == '.' || c == '-' || c == '_'; }

}  // namespace

bool is_valid_project_name(std::string_view name) {
  auto count = count_plain_characters(name);
  return count && *count >= 1 && *count <= 255;
}

bool is_valid_project_path(std::string_view path) {
  // The empty case has to leave here, since front() and back() need at least one character.
  if (path.empty() || path.size() > 255) return false;
  if (!is_ascii_alnum(path.front()) || !is_ascii_alnum(path.back())) return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (!is_ascii_alnum(path[i]) && !is_path_punctuation(path[i])) return false;
    // Looks back one character, so "a.-b" is refused at index 2 while "a.b-c" passes.
    if (i > 0 && is_path_punctuation(path[i]) && is_path_punctuation(path[i - 1])) return false;
  }
  return true;
}

bool is_valid_project_description(std::string_view description) {
  auto count = count_plain_characters(description);
  return count && *count <= 500;
}

bool is_valid_git_ref_name(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  if (!count_plain_characters(name)) return false;
  if (name.front() == '/' || name.back() == '.' || name.back() == '/') return false;
  if (name.find("..") != std::string_view::npos || name.find("@{") != std::string_view::npos) return false;
  if (name.find_first_of(" ~^:?*[\\") != std::string_view::npos) return false;
  for (std::string_view piece : split(name, '/')) {
    if (piece.empty()) continue;
    // Applied to each piece between slashes, so "feature/.x" and "a.lock/b" are both refused.
    if (piece.front() == '.' || piece.ends_with(".lock")) return false;
  }
  return true;
}

}  // namespace tw::gitlab
