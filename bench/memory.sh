#!/bin/sh
# Memory at rest of the real application under the current X display:
#   bench/memory.sh [BUILD_DIR] [RUNS]
# Summed PSS (smaps_rollup) of the application's process tree for a fresh application and for
# one restarted with two repositories open (MEMORY_COMMITS commits over MEMORY_FILES files each,
# 2,000 and 2,000 unless set; MEMORY_SECOND_COMMITS gives the second its own number of commits;
# MEMORY_REPOSITORIES=0 measures only the fresh application), with the PSS by process and by
# kind of mapping, and the tree's resident memory with shared pages counted once (needs root).
# The large case: MEMORY_COMMITS=200000 MEMORY_FILES=50000 (about 30 s to write each repository;
# MEMORY_CACHE=FOLDER keeps them there between runs). MEMORY_EVERY_RUN=1 prints every run's
# figures. Run it under dbus-run-session, as the end-to-end tests are.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$(dirname "$here")/build}" && pwd)
TARNWICK_BUILD_DIR="$build" exec node "$here/memory.mjs" "${2:-3}"
