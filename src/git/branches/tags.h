// Tags: the list with the commit each one marks, creation on an explicit commit, deletion,
// and the commit a new tag would mark, shown before it is created.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

struct GitTag {
  std::string name;
  std::string commit_hash;  // the commit marked, also for an annotated tag
  std::string short_hash;
  std::string commit_subject;
  std::string created_at;  // strict ISO 8601; empty when Git gives none
};

struct TagTarget {
  std::string reference;  // the branch name, "HEAD" or "Commit <short hash>"
  std::string commit_hash;
  std::string short_hash;
  std::string subject;
};

Json to_json(const GitTag& tag);
Json to_json(const TagTarget& target);

// Blank, surrounding spaces, a leading "-", then `git check-ref-format refs/tags/<name>`.
Status validate_tag_name(std::string_view root, std::string_view name, GitRunner& git);

// The tag query's output in Git's order (newest first); malformed lines are skipped.
std::vector<GitTag> parse_tags(std::string_view text);

Result<std::vector<GitTag>> list_tags(std::string_view root, GitRunner& git);

// Git's output, trimmed. An annotated tag needs a message of 1 to 500 characters after
// trimming; a lightweight tag ignores the message.
Result<std::string> create_tag(std::string_view root, std::string_view name, std::string_view message,
                               std::string_view target_commit_hash, bool annotated, GitRunner& git);

Result<std::string> delete_tag(std::string_view root, std::string_view name, GitRunner& git);

// The tip of the local branch, or HEAD when no branch is given.
Result<TagTarget> resolve_tag_target(std::string_view root, const std::optional<std::string>& branch_name,
                                     GitRunner& git);

// The commit an (abbreviated) hash names.
Result<TagTarget> resolve_commit_tag_target(std::string_view root, std::string_view commit_hash, GitRunner& git);

}  // namespace tw::git
