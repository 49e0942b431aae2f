#include "git/merge_operations/merge_index.h"

#include "core/text.h"

namespace tw::git::merges {
namespace {

constexpr const char* kIndexWithoutMerge =
    "El índice no contiene el resultado del merge: Git no llegó a escribirlo. Aborta el merge y vuelve a iniciarlo.";

}  // namespace

Status require_merge_in_index(std::string_view folder, GitRunner& git) {
  // Staged changes against HEAD: the index holds something of the merge.
  if (!git_succeeds(git, folder, {"diff-index", "--cached", "--quiet", "HEAD", "--"})) return ok_status();
  platform::ChildOutcome merged =
      git.run(GitCall{std::string(folder), {"merge-tree", "--write-tree", "--no-messages", "HEAD", "MERGE_HEAD"}});
  if (merged.failure != platform::ChildFailure::None) return ok_status();
  if (merged.exit_code == 0) {
    // A clean merge: its tree is the first line; when it is HEAD's own, the merge brings nothing.
    auto head_tree = run_git(git, folder, {"rev-parse", "--verify", "HEAD^{tree}"});
    if (!head_tree) return head_tree.err();
    const std::string_view merged_tree = trim_view(merged.out.substr(0, merged.out.find('\n')));
    if (merged_tree == trim_view(head_tree.value())) return ok_status();
  } else if (merged.exit_code == 1) {
    // Conflicts, which the user may have resolved to HEAD's side.
    auto resolved = run_git(git, folder, {"ls-files", "--resolve-undo", "-z"});
    if (!resolved || !resolved.value().empty()) return ok_status();
  } else {
    return ok_status();  // a Git that cannot tell: the continue goes on as before
  }
  return Err(ErrKind::Validation, kIndexWithoutMerge);
}

}  // namespace tw::git::merges
