// The remotes of a repository as `git remote -v` lists them, with the user information
// of every URL written with "://" masked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

struct GitRemote {
  std::string name;
  std::string fetch_url;  // "" when Git printed no fetch line
  std::string push_url;   // "" when Git printed no push line
};

// Never fails: lines that do not fit are skipped.
std::vector<GitRemote> parse_remotes(std::string_view text);

// "scheme://user:token@host/path?query#x" → "scheme://***@host/path".
std::string mask_remote_url(std::string_view url);

// `git remote -v` in the root, parsed.
Result<std::vector<GitRemote>> read_remotes(std::string_view root, GitRunner& git);

Json to_json(const GitRemote& remote);

}  // namespace tw::git
