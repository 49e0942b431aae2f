// One changed file of the working tree: the staged and unstaged diffs and the texts of
// HEAD, the index and the working tree.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"
#include "git/text_contents.h"

namespace tw::git {

struct FileDiff {
  std::string path;
  std::optional<std::string> old_path;
  std::string staged;
  std::string unstaged;
  DiffContents staged_contents;    // HEAD → index
  DiffContents unstaged_contents;  // index → working tree
};

// The blob name of a path's index entry (stage 0, never read as another stage's syntax).
std::string index_blob(std::string_view path);

// In a repository root already resolved (the dispatcher's repository argument).
Result<FileDiff> read_file_diff(const std::string& root, const std::string& file_path,
                                const std::optional<std::string>& old_path, GitRunner& git);

Json to_json(const FileDiff& diff);

}  // namespace tw::git
