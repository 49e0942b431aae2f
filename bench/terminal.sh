#!/usr/bin/env bash
# A terminal session's command round trip against the same shell driven through a plain pipe.
#
# Ours: one `tarnwick-invoke --lines` process starts a session (the first shell offered, the
# login shell when it is a POSIX shell) and answers `execute_terminal_command` calls for
# `true` and for `git status` in a repository of 2,000 files, 200 of them changed and 100
# untracked. Plain: the same shell program with the same arguments, started once on pipes,
# given each command followed by `echo MARKER` and read until the marker line. Both sides are
# timed from one Python driver, interleaved round by round; medians are printed with the
# ratio ours/plain. Then the same inside the application's process (bench/terminal_bench.cpp in
# tarnwick-bench): the dispatcher runs the command as a window's call does, so the comparison
# holds no process hop that the plain side lacks.
#
# Usage: bench/terminal.sh [BUILD_DIR] [RUNS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
bench_setup "$@"
export GIT_AUTHOR_NAME=Bench GIT_AUTHOR_EMAIL=bench@example.com GIT_COMMITTER_NAME=Bench GIT_COMMITTER_EMAIL=bench@example.com

echo "building the repository in $repo ..." >&2
git init -q -b main "$repo"
(
  cd "$repo"
  for d in $(seq 0 39); do
    mkdir -p "src/dir$d"
    for f in $(seq 0 49); do echo "file $d/$f" >"src/dir$d/file$f.txt"; done
  done
  git add -A && git commit -q -m initial
  for d in $(seq 0 39); do for f in 0 1 2 3 4; do echo changed >>"src/dir$d/file$f.txt"; done; done
  for f in $(seq 1 100); do echo "new $f" >"src/new$f.txt"; done
)

echo "through one tarnwick-invoke --lines process (one process hop more than the plain side):"
python3 "$here/terminal_timing.py" "$invoke" "$repo" "$runs"

# Inside the application's process, as a window's call runs it: the dispatcher, the command's
# body and the shell, against the plain shell driven from the same process.
bench_program="$(dirname "$invoke")/tarnwick-bench"
if [ -x "$bench_program" ]; then
  echo "inside the application's process (the dispatcher as a window calls it), medians of $runs interleaved runs:"
  TW_TERMINAL_REPO="$repo" "$bench_program" --benchmark_filter='^BM_Terminal' --benchmark_repetitions="$runs" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true --benchmark_format=json \
    2>/dev/null | python3 -c '
import json, sys
per_ms = {"ns": 1e6, "us": 1e3, "ms": 1, "s": 1e-3}
rows = {r["run_name"]: r["real_time"] / per_ms[r["time_unit"]] for r in json.load(sys.stdin)["benchmarks"]
        if r.get("aggregate_name") == "median"}
for arg, command in (("0", "true"), ("1", "git status")):
    p, o = rows["BM_TerminalPlainShell/%s/real_time" % arg], rows["BM_TerminalSessionCommand/%s/real_time" % arg]
    print(f"{command:<12} plain shell {p:8.3f} ms   execute_terminal_command {o:8.3f} ms   ratio {o / p:.2f}")
'
else
  echo "no $bench_program (needs the benchmark library): the in-process figures are skipped" >&2
fi
