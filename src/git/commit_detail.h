// Everything the commit detail panel shows for one commit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "git/name_status.h"
#include "git/runner.h"

namespace tw::git {

struct CommitDetail {
  std::string hash;
  std::string short_hash;
  std::vector<std::string> parents;
  std::string subject;
  std::string body;
  std::string author_name;
  std::string author_email;
  std::string authored_at;
  std::vector<ChangedFile> files;
};

// The %P field (seventh) of the show text.
std::vector<std::string> parse_commit_parents(std::string_view show_text);
// None when the show text does not have the expected shape.
std::optional<CommitDetail> parse_commit_detail(std::string_view show_text, std::string_view file_list_text);

// In a repository root already resolved (the dispatcher's repository argument).
Result<CommitDetail> read_commit_detail(const std::string& root, const std::string& commit_hash, GitRunner& git);

Json to_json(const CommitDetail& detail);
// The same value as JSON text, written straight from the record: json_text(to_json(detail)).
std::string to_json_text(const CommitDetail& detail);

}  // namespace tw::git
