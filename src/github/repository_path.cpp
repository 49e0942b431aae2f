/*
 * Checks that an owner and a repository name can serve as GitHub path segments, with one shared
 * message whichever of the two fails.
 */
#include "github/repository_path.h"

namespace tw::github {
namespace {

bool valid_name(std::string_view name) {
  // "." and ".." consist of permitted characters, so the character test alone would let these
  // path-navigation names through.
  return !name.empty() && name.size() <= 100 && name != "." && name != ".." && has_only_repository_name_chars(name);
}

}  // namespace

bool has_only_repository_name_chars(std::string_view text) {
  for (char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '-' && c != '.' && c != '_') return false;
  }
  return true;
}

Status validate_github_repository_path(std::string_view owner, std::string_view repository) {
  if (!valid_name(owner) || !valid_name(repository))
    return Err(ErrKind::Validation, std::string(kInvalidRepositoryPath));
  return ok_status();
}

}  // namespace tw::github
