// Conflicted files: their three index versions and work-tree text, taking one side
// wholesale, and writing a merged result into the work tree (the index is left alone;
// staging the file marks it resolved).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"
#include "git/working_tree/staging.h"

namespace tw::git {

struct ConflictVersions {
  std::string path;
  std::optional<std::string> base, ours, theirs, result;
  // Every present version and the work-tree file are UTF-8 text without NUL bytes, so an
  // edited result can be saved; otherwise only a whole side can be taken.
  bool is_text = true;
};

Json to_json(const ConflictVersions& versions);

// In a repository root already resolved (the dispatcher's repository argument).
Result<ConflictVersions> get_conflict_versions(const std::string& root, const std::string& file_path, GitRunner& git);
Status resolve_conflict(const std::string& root, const std::string& file_path, const std::string& side, GitRunner& git);
Status write_conflict_result(const std::string& root, const std::string& file_path, const std::string& content,
                             GitRunner& git);

// Staging is what marks a conflicted file resolved. While the work-tree text of a conflicted
// path still holds conflict markers, staging it is refused (ErrKind::ConflictMarkers, saying
// where the markers are) unless the user confirmed it; other files stage as stage_file does.
Status stage_resolved_file(const std::string& root, const FileTarget& target, bool markers_confirmed, GitRunner& git);

// The same refusal for the conflicted files Git lists under a pathspec that carries its own
// magic (a folder's ":(top,literal)dir/"), before they are staged with it.
Status refuse_left_markers_under(std::string_view root, const std::string& pathspec, GitRunner& git);

}  // namespace tw::git
