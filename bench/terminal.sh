#!/usr/bin/env bash
# A terminal session's command round trip against the same shell driven through a plain pipe.
#
# Ours: one `tarnwick-invoke --lines` process starts a session (the first shell offered, the
# login shell when it is a POSIX shell) and answers `execute_terminal_command` calls for
# `true` and for `git status` in a repository of 2,000 files, 200 of them changed and 100
# untracked. Plain: the same shell program with the same arguments, started once on pipes,
# given each command followed by `echo MARKER` and read until the marker line. Both sides are
# timed from one Python driver, interleaved round by round; medians are printed with the
# ratio ours/plain.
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

python3 "$here/terminal_timing.py" "$invoke" "$repo" "$runs"
