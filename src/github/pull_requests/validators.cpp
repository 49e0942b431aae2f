/*
 * Decides whether branch names, titles, state filters and commit identifiers may go into a
 * request. Each public check returns an ok status or a Validation error with a Spanish sentence
 * for the user, and none of them changes or trims its input.
 */
#include "github/pull_requests/validators.h"

#include <fmt/format.h>

#include "core/text.h"
#include "credentials/validators.h"

namespace tw::github {
namespace {

bool is_github_branch_name(std::string_view name) {
  // Trimming is used just as a test: a different size means there was white space at an end. The
  // limit of 255 is in bytes, so an accented letter in UTF-8 uses two of them.
  if (name.empty() || trim_view(name).size() != name.size() || name.size() > 255) return false;
  if (name.front() == '-') return false;
  if (name.find("..") != std::string_view::npos || name.find("//") != std::string_view::npos) return false;
  if (name.find_first_of("*:?[\\^~") != std::string_view::npos) return false;
  return !credentials::contains_control_character(name);
}

// Characters of a UTF-8 text: every byte that does not continue a sequence starts one.
std::size_t character_count(std::string_view text) {
  // "é" is the bytes C3 A9: C3 is counted, while A9 masks to 0x80 and is not, giving one
  // character.
  std::size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

Status refused(std::string text) { return Err(ErrKind::Validation, std::move(text)); }

}  // namespace

Status validate_github_branch_name(std::string_view name, std::string_view label) {
  if (!is_github_branch_name(name)) return refused(fmt::format("La rama {} no es válida.", label));
  return ok_status();
}

Status validate_pull_request_title(std::string_view trimmed_title) {
  // Expects the caller to have trimmed, as create_pull_request_call does; a title of spaces then
  // arrives empty, counts 0 and is refused.
  const std::size_t characters = character_count(trimmed_title);
  if (characters < 1 || characters > 256) return refused("El título debe tener entre 1 y 256 caracteres.");
  return ok_status();
}

Status validate_pull_request_state(std::string_view state) {
  if (state != "open" && state != "closed" && state != "all")
    return refused("El filtro de Pull Requests no es válido.");
  return ok_status();
}

Status validate_commit_sha(std::string_view sha) {
  // The length settles the first answer and the loop can only turn it to false, so an empty or a
  // shortened identifier is refused whatever its characters.
  bool hex = sha.size() == 40 || sha.size() == 64;
  for (char c : sha) hex = hex && is_hex_digit(c);
  if (!hex) return refused("GitHub devolvió una referencia de commit no válida.");
  return ok_status();
}

}  // namespace tw::github
