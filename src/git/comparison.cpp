/*
 * Compares two branches or two commits and returns commit counts, changed files and a patch.
 * compare_branches and compare_commits check both names, refuse equal ones and resolve each side,
 * then hand over to compare_revisions, which runs three Git commands in turn. The first error ends
 * the comparison, so no partial result comes out. to_json turns a finished comparison into an
 * object.
 */
#include "git/comparison.h"

#include "core/text.h"
#include "git/branch_checks.h"
#include "git/runner.h"
#include "git/validators.h"

namespace tw::git {

std::string invalid_commit_count_error() { return "Git devolvió un conteo de commits no válido."; }

// A local branch wins over a remote-tracking one of the same name: if `origin/x` exists under
// refs/heads, the answer is refs/heads/origin/x. A name without a slash lacks the remote part, so
// it ends as NotFound before the remote check.
Result<std::string> ensure_comparison_branch(std::string_view root, const std::string& name, GitRunner& git) {
  auto local = local_branch_exists(root, name, git);
  if (!local) return local.err();
  if (local.value()) return "refs/heads/" + name;
  if (name.find('/') == std::string::npos) return Err(ErrKind::NotFound, "La rama local «" + name + "» no existe.");
  if (auto remote = validate_remote_branch(root, name, git); !remote) return remote.err();
  return "refs/remotes/" + name;
}

Result<BranchComparison> compare_revisions(GitRunner& git, std::string_view root, const std::string& left,
                                           const std::string& right, std::string left_label, std::string right_label) {
  // Three dots select the commits reachable from just one side. Git prints the left count, then
  // the right, so an output of 2 and 5 means 2 left-only and 5 right-only commits.
  auto counts = run_git(git, root, {"rev-list", "--left-right", "--count", left + "..." + right});
  if (!counts) return counts.err();
  auto words = split_whitespace(counts.value());
  if (words.size() < 2) return Err(ErrKind::Git, invalid_commit_count_error());
  auto left_count = parse_u32(words[0]);
  auto right_count = parse_u32(words[1]);
  if (!left_count || !right_count) return Err(ErrKind::Git, invalid_commit_count_error());

  // Two separate revisions compare the end states of both sides, not the merge base with the right
  // one. The closing `--` keeps Git from taking a revision for a path.
  auto names = run_git(git, root,
                       {"-c", "core.quotePath=false", "diff", "--no-ext-diff", "--no-color", "--name-status", "-r",
                        "--find-renames", left, right, "--"});
  if (!names) return names.err();
  // --no-ext-diff and --no-textconv keep configured programs from replacing the patch or
  // converting the file text in it.
  auto diff = run_git(git, root,
                      {"-c", "core.quotePath=false", "diff", "--no-ext-diff", "--no-textconv", "--no-color",
                       "--unified=3", "--find-renames", left, right, "--"});
  if (!diff) return diff.err();
  return BranchComparison{std::move(left_label), std::move(right_label),           *left_count,
                          *right_count,          parse_name_status(names.value()), std::move(diff).value()};
}

Result<BranchComparison> compare_branches(const std::string& root, const std::string& left, const std::string& right,
                                          GitRunner& git) {
  if (auto valid = validate_branch_name(root, left, git); !valid) return valid.err();
  if (auto valid = validate_branch_name(root, right, git); !valid) return valid.err();
  if (left == right) return Err(ErrKind::Validation, "Selecciona dos ramas distintas para compararlas.");
  auto left_ref = ensure_comparison_branch(root, left, git);
  if (!left_ref) return left_ref.err();
  auto right_ref = ensure_comparison_branch(root, right, git);
  if (!right_ref) return right_ref.err();
  return compare_revisions(git, root, left_ref.value(), right_ref.value(), left, right);
}

Result<BranchComparison> compare_commits(const std::string& root, const std::string& left, const std::string& right,
                                         GitRunner& git) {
  if (auto valid = validate_commit_hash(left); !valid) return valid.err();
  if (auto valid = validate_commit_hash(right); !valid) return valid.err();
  if (left == right) return Err(ErrKind::Validation, "Selecciona dos commits distintos para compararlos.");
  // `^{commit}` peels an annotated tag to its commit and makes --verify fail for an object that is
  // not a commit. The hashes printed here also become the labels of both sides.
  auto left_full = run_git(git, root, {"rev-parse", "--verify", left + "^{commit}"});
  if (!left_full) return left_full.err();
  auto right_full = run_git(git, root, {"rev-parse", "--verify", right + "^{commit}"});
  if (!right_full) return right_full.err();
  std::string left_hash = trim(left_full.value()), right_hash = trim(right_full.value());
  if (left_hash.empty() || right_hash.empty())
    return Err(ErrKind::Git, "Git no pudo resolver uno de los commits seleccionados.");
  return compare_revisions(git, root, left_hash, right_hash, left_hash, right_hash);
}

Json to_json(const BranchComparison& comparison) {
  Json out = Json::object();
  out["leftBranch"] = comparison.left_branch;
  out["rightBranch"] = comparison.right_branch;
  out["leftOnlyCommits"] = comparison.left_only_commits;
  out["rightOnlyCommits"] = comparison.right_only_commits;
  out["files"] = to_json(comparison.files);
  out["diff"] = comparison.diff;
  return out;
}

}  // namespace tw::git
