#!/usr/bin/env bash
# Reading commands called from the page of the real window against the plain Git runs each of
# them makes: the status of a working tree with 5,000 changed entries, the history of 5,000
# commits, and the detail of a 2,000-file commit. The runs are recorded once by a logging `git`
# (bench/git_runs.py) and replayed as the floor, interleaved round by round with the calls
# timed inside the page (from `invoke` to the parsed answer).
# Usage: bench/bridge_replies.sh [BUILD_DIR] [RUNS]   (needs an X display)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
bench_setup "$@"
export GIT_AUTHOR_NAME=Bench GIT_AUTHOR_EMAIL=bench@example.com GIT_COMMITTER_NAME=Bench GIT_COMMITTER_EMAIL=bench@example.com

echo "building the repository in $repo ..." >&2
git init -q -b main "$repo"
awk 'BEGIN {
  files = 5000; commits = 5000;
  printf "commit refs/heads/main\nmark :1\ncommitter Bench <bench@example.com> 1600000000 +0000\ndata 7\ninitial\n";
  for (f = 0; f < files; f++) printf "M 100644 inline src/dir%d/file%d.txt\ndata 12\nfile %6d\n\n", f % 50, f, f;
  for (i = 2; i <= commits; i++) {
    msg = "commit " i;
    printf "commit refs/heads/main\nmark :%d\ncommitter Bench <bench@example.com> %d +0000\n", i, 1600000000 + i * 60;
    printf "data %d\n%s\nfrom :%d\n", length(msg), msg, i - 1;
    # One commit touches 2,000 files; the others one each.
    if (i == 4000) { for (f = 0; f < 2000; f++) printf "M 100644 inline src/dir%d/file%d.txt\ndata 12\nwide %6d\n\n", f % 50, f, f; }
    else { f = (i * 7) % files; printf "M 100644 inline src/dir%d/file%d.txt\ndata 12\nedit %6d\n\n", f % 50, f, i; }
  }
}' | git -C "$repo" fast-import --quiet
git -C "$repo" checkout -q main
(cd "$repo/src" && for f in $(seq 0 4999); do echo "changed" >>"dir$((f % 50))/file$f.txt"; done)
wide=$(git -C "$repo" rev-parse HEAD~1000)
json() { python3 -c 'import json, sys; print(json.dumps(dict(zip(sys.argv[1::2], sys.argv[2::2]))))' "$@"; }
{
  printf 'inspect_repository\tinspect_repository\t%s\n' "$(json path "$repo")"
  printf 'list_history\tlist_history\t%s\n' "$(json repoPath "$repo")"
  printf 'get_commit_detail\tget_commit_detail\t%s\n' "$(json repoPath "$repo" commitHash "$wide")"
} >"$work/commands.tsv"

TARNWICK_BUILD_DIR=$(cd "$(dirname "$invoke")" && pwd) node "$here/bridge_replies.mjs" "$invoke" "$work" "$runs"
