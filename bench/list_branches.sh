#!/usr/bin/env bash
# The branch and tag lists through one `tarnwick-invoke --lines` process against the plain
# git runs each of them makes, on a repository of 5,000 local branches (2,500 tracking a
# remote-tracking branch, some ahead, some behind, some with their upstream gone), 5,000
# remote-tracking branches and 2,000 tags (1,000 annotated).
#
# As in invoke_lines.sh, the git runs are recorded once by a logging `git` first on PATH and
# replayed as the plain side (lines_timing.py); medians, with the ratio ours/git.
#
# Usage: bench/list_branches.sh [BUILD_DIR] [RUNS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
bench_setup "$@"
export GIT_AUTHOR_NAME=Bench GIT_AUTHOR_EMAIL=bench@example.com GIT_COMMITTER_NAME=Bench GIT_COMMITTER_EMAIL=bench@example.com

echo "building the repository in $repo ..." >&2
git init -q -b main "$repo"
# 3,000 commits on main, plus one side commit per 100 branches so that tracking counts differ.
awk 'BEGIN {
  commits = 3000;
  for (i = 1; i <= commits; i++) {
    printf "commit refs/heads/main\nmark :%d\ncommitter Bench <bench@example.com> %d +0000\n", i, 1600000000 + i * 60;
    printf "data 14\ncommit %06d\n", i;
    if (i > 1) printf "from :%d\n", i - 1;
    printf "M 100644 inline f%d.txt\ndata 6\n%05d\n\n", i % 50, i;
  }
  for (s = 1; s <= 50; s++) {
    printf "commit refs/heads/side%d\nmark :%d\ncommitter Bench <bench@example.com> %d +0000\n", s, commits + s, 1700000000 + s;
    printf "data 10\nside %04d\nfrom :%d\nM 100644 inline side.txt\ndata 5\n%04d\n\n", s, commits - s * 40, s;
  }
}' | git -C "$repo" fast-import --quiet

# Branches, remote-tracking branches and tags in one ref transaction.
main_commits=()
mapfile -t main_commits < <(git -C "$repo" rev-list --first-parent main)
side=()
for s in $(seq 1 50); do side[s]=$(git -C "$repo" rev-parse "side$s"); done
{
  for i in $(seq 0 4999); do
    c=${main_commits[$((i % 2900))]}
    echo "create refs/heads/feature/b$i $c"
    # The remote side: the same commit, an older one (local ahead) or a side commit (diverged).
    case $((i % 3)) in
      0) r=$c ;;
      1) r=${main_commits[$((i % 2900 + 5))]} ;;
      2) r=${side[$((i % 50 + 1))]} ;;
    esac
    echo "create refs/remotes/origin/feature/b$i $r"
  done
  for t in $(seq 0 999); do echo "create refs/tags/light$t ${main_commits[$((t * 2))]}"; done
} | git -C "$repo" update-ref --stdin
for s in $(seq 1 50); do git -C "$repo" update-ref -d "refs/heads/side$s"; done
git -C "$repo" symbolic-ref refs/remotes/origin/HEAD refs/remotes/origin/main
git -C "$repo" update-ref refs/remotes/origin/main main
for t in $(seq 0 999); do
  printf 'object %s\ntype commit\ntag release%d\ntagger Bench <bench@example.com> %d +0000\n\nRelease %d\n' \
    "${main_commits[$((t * 2 + 1))]}" "$t" $((1650000000 + t)) "$t" | git -C "$repo" mktag
done >"$work/tag-objects"
paste -d' ' <(seq 0 999 | sed 's|^|create refs/tags/release|') "$work/tag-objects" |
  git -C "$repo" update-ref --stdin
git -C "$repo" remote add origin https://example.com/bench/repo.git
# Upstreams of every other branch; a tenth of those name a remote branch that is gone.
for i in $(seq 0 2 4999); do
  up=feature/b$i
  [ $((i % 20)) -eq 0 ] && up=gone/b$i
  printf '[branch "feature/b%d"]\n\tremote = origin\n\tmerge = refs/heads/%s\n' "$i" "$up"
done >>"$repo/.git/config"
git -C "$repo" pack-refs --all
echo "branches: $(git -C "$repo" for-each-ref refs/heads | wc -l) local," \
  "$(git -C "$repo" for-each-ref refs/remotes | wc -l) remote-tracking," \
  "$(git -C "$repo" for-each-ref refs/tags | wc -l) tags" >&2

json() { python3 -c 'import json, sys; print(json.dumps(dict(zip(sys.argv[1::2], sys.argv[2::2]))))' "$@"; }

# LABEL <TAB> COMMAND <TAB> JSON ARGUMENTS
{
  printf 'list_branches\tlist_branches\t%s\n' "$(json repoPath "$repo")"
  printf 'list_remote_branches\tlist_remote_branches\t%s\n' "$(json repoPath "$repo")"
  printf 'list_tags\tlist_tags\t%s\n' "$(json repoPath "$repo")"
} >"$work/commands.tsv"

echo "5,000 local branches, 5,000 remote-tracking branches, 2,000 tags" >&2
python3 "$here/lines_timing.py" "$invoke" "$work" "$runs"
