#!/usr/bin/env bash
# Repository reading against plain git on a large repository: 20,000 commits (built with
# git fast-import) and 2,000 untracked files. Prints medians of interleaved runs of
#   tarnwick-invoke list_history        vs  the git log command it runs
#   tarnwick-invoke inspect_repository  vs  its four git runs (status and three probes)
# tarnwick-invoke includes process start-up and the root lookup, so both raw times and the
# ratio are shown.
# Usage: bench/git_reading.sh [BUILD_DIR] [RUNS]
set -euo pipefail

source "$(dirname "$0")/timing.sh"
bench_setup "$@"

echo "building the repository in $repo ..." >&2
git init -q -b main "$repo"
awk 'BEGIN {
  for (i = 1; i <= 20000; i++) {
    msg = "commit " i; body = "line " i "\n";
    printf "commit refs/heads/main\nmark :%d\ncommitter Bench <bench@example.com> %d +0000\n", i, 1600000000 + i * 60;
    printf "data %d\n%s\n", length(msg), msg;
    if (i > 1) printf "from :%d\n", i - 1;
    printf "M 100644 inline src/dir%d/file%d.txt\ndata %d\n%s\n", i % 50, i % 400, length(body), body;
  }
}' | git -C "$repo" fast-import --quiet
git -C "$repo" checkout -q main
for d in $(seq 1 40); do
  mkdir -p "$repo/untracked/d$d"
  for f in $(seq 1 50); do echo "u" > "$repo/untracked/d$d/f$f.txt"; done
done

log_args=(-c core.quotePath=false log --all --full-history --topo-order --max-count=500 --decorate=short
  --no-color --find-renames '--pretty=format:%x1e%H%x1f%h%x1f%P%x1f%an%x1f%ae%x1f%aI%x1f%s%x1f%D' --name-status)
args_history="{\"repoPath\":\"$repo\"}"
args_status="{\"path\":\"$repo\"}"

plain_history() { git -C "$repo" "${log_args[@]}" >/dev/null; }
ours_history() { "$invoke" list_history "$args_history" >/dev/null; }
plain_status() {
  git -C "$repo" -c core.quotePath=false status --porcelain=v2 --branch --untracked-files=all >/dev/null
  git -C "$repo" rev-parse -q --verify MERGE_HEAD >/dev/null || true
  git -C "$repo" rev-parse --git-path rebase-merge --git-path rebase-apply >/dev/null
  git -C "$repo" rev-parse -q --verify CHERRY_PICK_HEAD >/dev/null || true
}
ours_status() { "$invoke" inspect_repository "$args_status" >/dev/null; }
startup_only() { "$invoke" inspect_repository '{}' >/dev/null; }  # argument error: no Git run

# Sanity: the answers are what the interface expects.
"$invoke" list_history "$args_history" | grep -q '^{"ok":\[{"hash"' || { echo "list_history failed" >&2; exit 1; }
"$invoke" inspect_repository "$args_status" | grep -q '"files":\[{"path":"untracked/' || { echo "inspect failed" >&2; exit 1; }


declare -A samples
for name in plain_history ours_history plain_status ours_status startup_only; do "$name"; done  # warm-up
for _ in $(seq 1 "$runs"); do
  for name in plain_history ours_history plain_status ours_status startup_only; do
    samples[$name]+="$(elapsed_ms "$name") "
  done
done

echo "medians of $runs interleaved runs (20,000 commits, 2,000 untracked files)"
report 20 "list_history" plain_history ours_history
report 20 "inspect_repository" plain_status ours_status
report_startup
