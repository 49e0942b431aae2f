#include "git/commit_file_diff.h"

#include "git/runner.h"
#include "git/validators.h"

namespace tw::git {

Result<CommitFileDiff> read_commit_file_diff_at(const std::string& root, const CommitFileDiffRequest& request) {
  if (auto valid = validate_commit_hash(request.commit_hash); !valid) return valid.err();
  auto pathspecs = collect_pathspecs(request.file_path, request.old_path);
  if (!pathspecs) return pathspecs.err();

  CommitFileDiff result{request.file_path, request.commit_hash, request.parent_hash, "", {}};
  GitArgs args;
  if (!request.parent_hash) {
    args = {"-c",
            "core.quotePath=false",
            "show",
            "--root",
            "--format=",
            "--no-ext-diff",
            "--no-textconv",
            "--no-color",
            "--unified=3",
            "--find-renames",
            request.commit_hash,
            "--"};
  } else {
    if (auto valid = validate_commit_hash(*request.parent_hash); !valid) return valid.err();
    args = {"-c",
            "core.quotePath=false",
            "diff",
            "--no-ext-diff",
            "--no-textconv",
            "--no-color",
            "--unified=3",
            *request.parent_hash,
            request.commit_hash,
            "--"};
  }
  args.insert(args.end(), pathspecs.value().begin(), pathspecs.value().end());
  auto diff = run_git(root, args);
  if (!diff) return diff.err();
  result.diff = std::move(diff).value();

  if (request.parent_hash)
    result.contents.before =
        read_blob_text(root, *request.parent_hash + ":" + request.old_path.value_or(request.file_path));
  result.contents.after = read_blob_text(root, request.commit_hash + ":" + request.file_path);
  return result;
}

Result<CommitFileDiff> read_commit_file_diff(const CommitFileDiffRequest& request) {
  auto root = resolve_repository_root(request.repo_path);
  if (!root) return root.err();
  return read_commit_file_diff_at(root.value(), request);
}

Json to_json(const CommitFileDiff& diff) {
  Json out = Json::object();
  out["path"] = diff.path;
  out["commitHash"] = diff.commit_hash;
  out["parentHash"] = optional_json(diff.parent_hash);
  out["diff"] = diff.diff;
  out["contents"] = to_json(diff.contents);
  return out;
}

}  // namespace tw::git
