#!/usr/bin/env bash
# The repository-reading commands through one `tarnwick-invoke --lines` process against the
# plain git runs each of them makes, on a repository of 5,000 commits and 3,000 files of
# which 3,000 have changes in the work tree or the index (1,000 modified, 500 staged,
# 500 staged and modified again, 1,000 untracked).
#
# The git runs are not written down here: every command is run once with a logging `git`
# first on PATH, which records each run's folder, arguments (the pinned -c settings
# included) and environment, and the plain side replays exactly those runs. Both sides are
# timed from one Python driver that starts programs with posix_spawn and reads their output
# through pipes, interleaved round by round; medians are printed with the ratio ours/git.
#
# Usage: bench/invoke_lines.sh [BUILD_DIR] [RUNS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
bench_setup "$@"
export GIT_AUTHOR_NAME=Bench GIT_AUTHOR_EMAIL=bench@example.com GIT_COMMITTER_NAME=Bench GIT_COMMITTER_EMAIL=bench@example.com

echo "building the repository in $repo ..." >&2
git init -q -b main "$repo"
awk 'BEGIN {
  files = 3000; commits = 5000;
  printf "commit refs/heads/main\nmark :1\ncommitter Bench <bench@example.com> 1600000000 +0000\ndata 7\ninitial\n";
  for (f = 0; f < files; f++) {
    body = "";
    for (l = 1; l <= 40; l++) body = body "file " f " line " l "\n";
    printf "M 100644 inline src/dir%d/file%d.txt\ndata %d\n%s\n", f % 60, f, length(body), body;
  }
  for (i = 2; i <= commits; i++) {
    msg = "commit " i "\n\nBody of commit " i ".";
    f = (i * 7) % files;
    body = "";
    for (l = 1; l <= 40; l++) body = body "file " f " line " l (l == i % 40 + 1 ? " changed in " i : "") "\n";
    printf "commit refs/heads/main\nmark :%d\ncommitter Bench <bench@example.com> %d +0000\n", i, 1600000000 + i * 60;
    printf "data %d\n%s\nfrom :%d\n", length(msg), msg, i - 1;
    printf "M 100644 inline src/dir%d/file%d.txt\ndata %d\n%s\n", f % 60, f, length(body), body;
    if (i % 500 == 0) printf "reset refs/tags/v%d\nfrom :%d\n\n", i / 500, i;
  }
}' | git -C "$repo" fast-import --quiet
git -C "$repo" checkout -q main
git -C "$repo" remote add origin https://example.com/bench/repo.git
git -C "$repo" remote add mirror "https://example.com/bench/mirror repo.git"
(
  cd "$repo/src"
  for f in $(seq 0 1999); do echo "work tree change" >>"dir$((f % 60))/file$f.txt"; done
  seq 1000 1999 | awk '{print "dir" ($1 % 60) "/file" $1 ".txt"}' | xargs git add --
  for f in $(seq 1500 1999); do echo "changed again" >>"dir$((f % 60))/file$f.txt"; done
  for f in $(seq 1 1000); do mkdir -p "new$((f % 20))"; echo "new $f" >"new$((f % 20))/n$f.txt"; done
)
changes=$(git -C "$repo" status --porcelain --untracked-files=all | wc -l)
echo "work tree: $changes files with changes" >&2

mid_hash=$(git -C "$repo" rev-parse HEAD~2500)
mid_parent=$(git -C "$repo" rev-parse HEAD~2501)
far_hash=$(git -C "$repo" rev-parse HEAD~2600)
mid_file=$(git -C "$repo" diff-tree --no-commit-id --name-only -r "$mid_hash" | head -1)
json() { python3 -c 'import json, sys; print(json.dumps(dict(zip(sys.argv[1::2], sys.argv[2::2]))))' "$@"; }

# LABEL <TAB> COMMAND <TAB> JSON ARGUMENTS
{
  printf 'inspect_repository\tinspect_repository\t%s\n' "$(json path "$repo")"
  printf 'list_history\tlist_history\t%s\n' "$(json repoPath "$repo")"
  printf 'current_head\tcurrent_head\t%s\n' "$(json repoPath "$repo")"
  printf 'list_remotes\tlist_remotes\t%s\n' "$(json repoPath "$repo")"
  printf 'get_file_diff\tget_file_diff\t%s\n' "$(json repoPath "$repo" filePath src/dir0/file1500.txt)"
  printf 'get_commit_detail\tget_commit_detail\t%s\n' "$(json repoPath "$repo" commitHash "$mid_hash")"
  printf 'get_commit_file_diff\tget_commit_file_diff\t%s\n' \
    "$(json repoPath "$repo" commitHash "$mid_hash" filePath "$mid_file" parentHash "$mid_parent")"
  printf 'compare_commits\tcompare_commits\t%s\n' \
    "$(json repoPath "$repo" leftCommit "$far_hash" rightCommit "$mid_hash")"
} >"$work/commands.tsv"

python3 "$here/lines_timing.py" "$invoke" "$work" "$runs"
