/*
 * Reads what one commit did to one file: the patch, and the file's text before and after. Hashes
 * and paths are validated first, then a cat-file run makes sure no path names a folder, and after
 * that the diff is taken. The optional parent hash picks the Git command and also decides whether
 * the earlier text is read at all.
 */
#include "git/commit_file_diff.h"

#include "core/text.h"
#include "git/branches/commit_lookup.h"
#include "git/runner.h"
#include "git/validators.h"

namespace tw::git {
namespace {

// Each path names one file, never a folder, on the side of the commit it is read from: a
// pathspec of a folder (or of the whole tree) would widen the diff to many files.
Status check_one_file(const std::string& root, const CommitFileDiffRequest& request,
                      const std::vector<std::string>& pathspecs, GitRunner& git) {
  for (const std::string& path : pathspecs)
    if (auto valid = validate_file_path(path); !valid) return valid;
  // Without a given parent, "^" names the first one. A first commit has none, so its earlier
  // objects come back as missing, which is not "tree" and passes.
  const std::string before = request.parent_hash ? *request.parent_hash : request.commit_hash + "^";
  // The new path is looked up in the commit and each pathspec on the earlier side. With commit C
  // and parent P, file "b" asks for "C:b", and a pathspec "a" asks for "P:a", one per line of
  // standard input.
  std::string objects = request.commit_hash + ":" + request.file_path + "\n";
  for (const std::string& path : pathspecs) objects += before + ":" + path + "\n";
  // One line per object: its type, or "<name> missing" on a side without it.
  auto types = run_git(git, GitCall{std::string(root), {"cat-file", "--batch-check=%(objecttype)"}, {}, objects});
  if (!types) return types.err();
  for (std::string_view line : split_lines(types.value()))
    if (line == "tree") return Err(ErrKind::Validation, "La ruta debe nombrar un solo archivo.");
  return ok_status();
}

}  // namespace

Result<CommitFileDiff> read_commit_file_diff(const std::string& root, const CommitFileDiffRequest& request,
                                             GitRunner& git) {
  if (auto valid = validate_commit_hash(request.commit_hash); !valid) return valid.err();
  auto pathspecs = collect_pathspecs(request.file_path, request.old_path);
  if (!pathspecs) return pathspecs.err();
  if (request.parent_hash)
    if (auto valid = validate_commit_hash(*request.parent_hash); !valid) return valid.err();
  if (auto one = check_one_file(root, request, pathspecs.value(), git); !one) return one.err();

  CommitFileDiff result{request.file_path, request.commit_hash, request.parent_hash, "", {}};
  GitArgs args;
  // With no parent to compare, show finds it by itself, and --root covers a first commit. The
  // empty --format drops the commit's header so that only the patch is left.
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
  // The paths go after the "--" that ends both lists, so Git cannot take a file name for a
  // revision or an option.
  args.insert(args.end(), pathspecs.value().begin(), pathspecs.value().end());
  auto diff = run_git(git, root, args);
  if (!diff) return missing_commit_kind(root, request.commit_hash, diff.err(), git);
  result.diff = std::move(diff).value();

  // For a rename the earlier text is under the old path: old "a", new "b" and parent P read "P:a".
  // Without a parent hash the before side keeps its default value, although the patch may still
  // show removed lines.
  if (request.parent_hash)
    result.contents.before =
        read_blob_text(root, *request.parent_hash + ":" + request.old_path.value_or(request.file_path), git);
  result.contents.after = read_blob_text(root, request.commit_hash + ":" + request.file_path, git);
  return result;
}

// The parent hash goes through optional_json because it may be absent; the key is written either
// way.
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
