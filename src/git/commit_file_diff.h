// The diff of one file in one commit, with the file's text on both sides.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"
#include "git/text_contents.h"

namespace tw::git {

struct CommitFileDiffRequest {
  std::string repo_path;
  std::string commit_hash;
  std::string file_path;
  std::optional<std::string> parent_hash;
  std::optional<std::string> old_path;
};

struct CommitFileDiff {
  std::string path;
  std::string commit_hash;
  std::optional<std::string> parent_hash;
  std::string diff;
  DiffContents contents;
};

// In a repository root already resolved (the dispatcher's repository argument); the request's folder is unused.
Result<CommitFileDiff> read_commit_file_diff(const std::string& root, const CommitFileDiffRequest& request,
                                             GitRunner& git);

Json to_json(const CommitFileDiff& diff);

}  // namespace tw::git
