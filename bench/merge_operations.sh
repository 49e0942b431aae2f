#!/usr/bin/env bash
# Merge preview and isolated merge against plain git, on a repository of 20,000 files where the
# branch "topic" has 200 commits of its own and the target "release" (not checked out; the
# workspace stays on main) has one. Prints medians of interleaved runs of
#   tarnwick-invoke preview_merge topic -> release
#       vs  git merge-tree --write-tree release topic   (Git's own look at the same merge)
#       and the twelve Git runs the preview itself makes, replayed one after the other
#   tarnwick-invoke merge_branches topic -> release (isolated in a temporary worktree)
#       vs  git worktree add + git merge --no-edit + git worktree remove
# tarnwick-invoke includes process start-up and the root lookup, so raw times, the ratio and
# the start-up cost alone are shown. Moving "release" back after each merge is not timed.
# Usage: bench/merge_operations.sh [BUILD_DIR] [RUNS]
set -euo pipefail

source "$(dirname "$0")/timing.sh"
bench_setup "${1:-build}" "${2:-11}"
export GIT_AUTHOR_NAME=Bench GIT_AUTHOR_EMAIL=bench@example.com GIT_COMMITTER_NAME=Bench GIT_COMMITTER_EMAIL=bench@example.com
export XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_DATA_HOME"

echo "building the repository in $repo ..." >&2
git init -q -b main "$repo"
git -C "$repo" config user.name Bench
git -C "$repo" config user.email bench@example.com
for d in $(seq 1 200); do
  mkdir -p "$repo/src/d$d"
  for f in $(seq 1 100); do echo "file $d/$f" >"$repo/src/d$d/f$f.txt"; done
done
git -C "$repo" add -A
git -C "$repo" commit -q -m base
git -C "$repo" branch release
git -C "$repo" checkout -q -b topic
for i in $(seq 1 200); do
  echo "topic change $i" >>"$repo/src/d$i/f1.txt"
  git -C "$repo" commit -q -am "topic $i"
done
git -C "$repo" checkout -q release
echo "release note" >"$repo/RELEASE.txt"
git -C "$repo" add RELEASE.txt
git -C "$repo" commit -q -m "release note"
git -C "$repo" checkout -q main
release_head=$(git -C "$repo" rev-parse release)
plain_tree="$work/plain-worktree"

json() { python3 -c 'import json, sys; print(json.dumps(dict(zip(sys.argv[1::2], sys.argv[2::2]))))' "$@"; }
merge_args=$(json repoPath "$repo" sourceBranch topic targetBranch release strategy automatic)

plain_preview() { git -C "$repo" merge-tree --write-tree release topic >/dev/null; }
# The same Git runs the preview makes, one after the other: root, both names' syntax, the
# operation in progress, the workspace branch, both branches' existence, the counts, the
# target's other worktrees, the workspace status.
plain_reading() {
  git -C "$repo" rev-parse --show-toplevel >/dev/null
  git -C "$repo" check-ref-format --branch topic >/dev/null
  git -C "$repo" check-ref-format --branch release >/dev/null
  git -C "$repo" rev-parse --git-path MERGE_HEAD --git-path rebase-merge --git-path rebase-apply --git-path CHERRY_PICK_HEAD --git-path REVERT_HEAD >/dev/null
  git -C "$repo" branch --show-current >/dev/null
  git -C "$repo" for-each-ref '--format=%(refname:lstrip=2)' refs/heads >/dev/null
  git -C "$repo" for-each-ref '--format=%(refname:lstrip=2)' refs/heads >/dev/null
  git -C "$repo" rev-list --left-right --count refs/heads/release...refs/heads/topic -- >/dev/null
  git -C "$repo" check-ref-format --branch release >/dev/null
  git -C "$repo" worktree list --porcelain -z >/dev/null
  git -C "$repo" status --porcelain=v2 --branch --untracked-files=all >/dev/null
  git -C "$repo" rev-parse --git-path MERGE_HEAD --git-path rebase-merge --git-path rebase-apply --git-path CHERRY_PICK_HEAD --git-path REVERT_HEAD >/dev/null
}
ours_preview() { "$invoke" preview_merge "$merge_args" >/dev/null; }
plain_merge() {
  git -C "$repo" worktree add -q "$plain_tree" release
  git -C "$plain_tree" merge -q --no-edit topic >/dev/null
  git -C "$repo" worktree remove "$plain_tree"
}
ours_merge() { "$invoke" merge_branches "$merge_args" >/dev/null; }
startup_only() { "$invoke" preview_merge '{}' >/dev/null; }  # argument error: no Git run
reset_release() {
  git -C "$repo" update-ref refs/heads/release "$release_head"
  git -C "$repo" worktree prune
}

# Sanity: the preview and the isolated merge do what the plain runs do, and the workspace stays.
preview=$("$invoke" preview_merge "$merge_args")
grep -q '"commitsToIntegrate":200' <<<"$preview" || { echo "unexpected preview: $preview" >&2; exit 1; }
grep -q '"requiresIsolatedWorktree":true' <<<"$preview" || { echo "preview not isolated: $preview" >&2; exit 1; }
answer=$("$invoke" merge_branches "$merge_args")
grep -q '"status":"completed"' <<<"$answer" || { echo "merge failed: $answer" >&2; exit 1; }
[ "$(git -C "$repo" rev-list --count --merges release)" = 1 ] || { echo "no merge commit on release" >&2; exit 1; }
[ "$(git -C "$repo" rev-parse --abbrev-ref HEAD)" = main ] && [ -z "$(git -C "$repo" status --porcelain)" ] || { echo "workspace changed" >&2; exit 1; }
[ "$(git -C "$repo" worktree list --porcelain | grep -c '^worktree ')" = 1 ] || { echo "worktree left behind" >&2; exit 1; }
reset_release

names=(plain_preview plain_reading ours_preview plain_merge ours_merge startup_only)
declare -A samples
for name in "${names[@]}"; do "$name"; reset_release; done  # warm-up
for _ in $(seq 1 "$runs"); do
  for name in "${names[@]}"; do
    samples[$name]+="$(elapsed_ms "$name") "
    reset_release
  done
done

echo "medians of $runs interleaved runs (20,000 files, 200 commits to integrate)"
report 44 "preview vs git merge-tree --write-tree" plain_preview ours_preview
report 44 "preview vs its own 12 Git runs" plain_reading ours_preview
report 44 "isolated merge vs worktree add+merge+remove" plain_merge ours_merge
report_startup
