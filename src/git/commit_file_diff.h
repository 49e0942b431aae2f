// The diff of one file in one commit, with the file's text on both sides.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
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

Result<CommitFileDiff> read_commit_file_diff(const CommitFileDiffRequest& request);
// The same (the request's folder unused), in a repository root already resolved (the dispatcher's repository argument).
Result<CommitFileDiff> read_commit_file_diff_at(const std::string& root, const CommitFileDiffRequest& request);

Json to_json(const CommitFileDiff& diff);

}  // namespace tw::git
