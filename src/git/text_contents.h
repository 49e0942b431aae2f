// The whole text of one side of a diff, from Git's object store or from the working tree,
// under a fixed size limit. Every problem gives "no text" (none); nothing fails the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "git/runner.h"

namespace tw::git {

inline constexpr std::uint64_t TEXT_CONTENTS_LIMIT = 2'097'152;

struct DiffContents {
  std::optional<std::string> before;
  std::optional<std::string> after;
};

// `blob_name` is a revision, ":" and a path ("abc123:src/a.c", "HEAD:a", ":a" for the index).
// Invalid UTF-8 comes back with replacement characters; a NUL means binary: none.
std::optional<std::string> read_blob_text(std::string_view root, const std::string& blob_name, GitRunner& git);

// A regular file inside the root; invalid UTF-8 or a NUL byte gives none.
std::optional<std::string> read_worktree_text(std::string_view root, std::string_view relative_path);

Json to_json(const DiffContents& contents);

}  // namespace tw::git
