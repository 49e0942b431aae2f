// A commit object as Git stored it, read with `git cat-file commit`: its parents, whether it
// names an encoding, and its message exactly as stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/runner.h"

namespace tw::git {

struct CommitObject {
  std::vector<std::string> parents;  // in order
  bool names_encoding = false;       // an "encoding" header: Git converts the message before use
  std::string message;               // everything after the headers' blank line
};

std::optional<CommitObject> read_commit_object(std::string_view root, const std::string& commit, GitRunner& git);

}  // namespace tw::git
