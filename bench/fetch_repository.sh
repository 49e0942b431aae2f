#!/usr/bin/env bash
# fetch_repository through one `tarnwick-invoke --lines` process against the plain git runs it
# makes, fetching 1,000 new commits (1,000 new files) from a local bare repository over a
# file:// URL.
#
# The git runs are recorded once by a logging `git` first on PATH (folder, arguments with the
# pinned -c settings, environment) and the plain side replays exactly those runs. Before every
# timed fetch, on both sides, the repository's .git folder is put back from a copy taken before
# the first fetch, so the fetched refs and objects are gone again and every round transfers the
# 1,000 commits. Rounds are interleaved; medians and the ratio ours/git are printed.
#
# Usage: bench/fetch_repository.sh [BUILD_DIR] [RUNS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
bench_setup "$@"
export GIT_AUTHOR_NAME=Bench GIT_AUTHOR_EMAIL=bench@example.com GIT_COMMITTER_NAME=Bench GIT_COMMITTER_EMAIL=bench@example.com

echo "building the remote and the clone in $work ..." >&2
git init -q -b main "$work/seed"
echo "first" >"$work/seed/first.txt"
git -C "$work/seed" add first.txt
git -C "$work/seed" commit -q -m first
git clone -q --bare "$work/seed" "$work/origin.git"
git clone -q "file://$work/origin.git" "$repo"
base=$(git -C "$work/origin.git" rev-parse main)
awk -v base="$base" 'BEGIN {
  for (i = 1; i <= 1000; i++) {
    msg = "commit " i;
    body = "";
    for (l = 1; l <= 20; l++) body = body "file " i " line " l "\n";
    printf "commit refs/heads/main\ncommitter Bench <bench@example.com> %d +0000\n", 1600000000 + i * 60;
    printf "data %d\n%s\n", length(msg), msg;
    if (i == 1) printf "from %s\n", base;
    printf "M 100644 inline new/dir%d/file%d.txt\ndata %d\n%s\n", i % 40, i, length(body), body;
  }
}' | git -C "$work/origin.git" fast-import --quiet
echo "origin: $(git -C "$work/origin.git" rev-list --count main) commits, clone at $(git -C "$repo" rev-list --count main)" >&2
cp -a "$repo/.git" "$work/pristine.git"

PYTHONPATH="$here" python3 - "$invoke" "$work" "$repo" "$runs" <<'PY'
import json, os, shutil, statistics, subprocess, sys

from git_runs import Lines, capture, request, run_plain, timed

invoke, work, repo, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
pristine = os.path.join(work, "pristine.git")
args = json.dumps({"repoPath": repo})
line = request("fetch_repository", args)


def restore():
    shutil.rmtree(os.path.join(repo, ".git"))
    shutil.copytree(pristine, os.path.join(repo, ".git"), symlinks=True)


plain_runs = capture(invoke, work, [("fetch", "fetch_repository", args)])["fetch"]
fetched = subprocess.run(["git", "-C", repo, "rev-list", "--count", "origin/main"], capture_output=True,
                         text=True).stdout.strip()
if fetched != "1001":
    raise SystemExit(f"the recorded fetch left origin/main at {fetched} commits")

lines = Lines(invoke)
plain, ours = [], []
for round_index in range(runs + 2):
    restore()
    plain_ms = timed(lambda: [run_plain(run, own_session=True) for run in plain_runs])
    restore()
    result = []
    ours_ms = timed(lambda: result.append(lines.call(line)))
    if not result[0].startswith(b'{"ok":'):
        raise SystemExit("fetch_repository failed: " + result[0].decode(errors="replace"))
    if round_index >= 2:  # two warm-up rounds
        plain.append(plain_ms)
        ours.append(ours_ms)
lines.close()

p, o = statistics.median(plain), statistics.median(ours)
print(f"fetch_repository, 1,000 new commits from a local bare remote (file://), medians of {runs} interleaved rounds")
print(f"git runs per fetch: {len(plain_runs)} ({', '.join(' '.join(a for a in r['args'] if not a.startswith(('-c', 'diff.', 'color.', 'status.', 'core.', 'log.', 'i18n.'))) for r in plain_runs)})")
print(f"git {p:8.2f} ms   tarnwick-invoke --lines {o:8.2f} ms   ratio {o / p:.2f}   difference {(o - p) * 1000:+.0f} us")
PY
