/*
 * Gathers the staged and unstaged patches of one path and the texts on both sides of each. The
 * paths are checked first, and a failed patch run ends the read with its error. The text reads
 * come last and do not end it: what they return is stored in the result.
 */
#include "git/file_diff.h"

#include "git/runner.h"
#include "git/validators.h"

namespace tw::git {

std::string index_blob(std::string_view path) { return ":0:" + std::string(path); }

Result<FileDiff> read_file_diff(const std::string& root, const std::string& file_path,
                                const std::optional<std::string>& old_path, GitRunner& git) {
  auto pathspecs = collect_pathspecs(file_path, old_path);
  if (!pathspecs) return pathspecs.err();

  // Index against the work tree through `diff-files`: `git diff` would take index.lock to
  // store refreshed file times (whatever GIT_OPTIONAL_LOCKS says) and could make a
  // concurrent stage fail; the patch text is the same.
  auto diff_args = [&](bool cached) {
    GitArgs args{"-c", "core.quotePath=false"};
    if (cached)
      args.insert(args.end(), {"diff", "--cached"});
    else
      args.insert(args.end(), {"diff-files", "-p"});
    // The closing `--` ends the options, so a path that begins with a dash is still taken as a
    // path.
    args.insert(args.end(), {"--no-ext-diff", "--no-textconv", "--no-color", "--unified=3", "--"});
    args.insert(args.end(), pathspecs.value().begin(), pathspecs.value().end());
    return args;
  };
  FileDiff result;
  result.path = file_path;
  result.old_path = old_path;
  auto staged = run_git(git, root, diff_args(true));
  if (!staged) return staged.err();
  result.staged = std::move(staged).value();
  auto unstaged = run_git(git, root, diff_args(false));
  if (!unstaged) return unstaged.err();
  result.unstaged = std::move(unstaged).value();

  // HEAD knows a renamed file by its old name: a rename from a.txt to b.txt compares HEAD:a.txt
  // with :0:b.txt.
  result.staged_contents.before = read_blob_text(root, "HEAD:" + old_path.value_or(file_path), git);
  result.staged_contents.after = read_blob_text(root, index_blob(file_path), git);
  // The index text is both the staged result and the unstaged starting point, so one read serves
  // both. If the new path has no index entry, as with a rename not yet staged, the old path's
  // entry stands in.
  if (result.staged_contents.after)
    result.unstaged_contents.before = result.staged_contents.after;
  else if (old_path)
    result.unstaged_contents.before = read_blob_text(root, index_blob(*old_path), git);
  result.unstaged_contents.after = read_worktree_text(root, file_path);
  return result;
}

Json to_json(const FileDiff& diff) {
  Json out = Json::object();
  out["path"] = diff.path;
  out["oldPath"] = optional_json(diff.old_path);
  out["staged"] = diff.staged;
  out["unstaged"] = diff.unstaged;
  out["stagedContents"] = to_json(diff.staged_contents);
  out["unstagedContents"] = to_json(diff.unstaged_contents);
  return out;
}

}  // namespace tw::git
