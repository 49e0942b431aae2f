#!/usr/bin/env bash
# CPU of the application at rest with a repository open (bench/idle_cpu.mjs):
#   bench/idle_cpu.sh [BUILD_DIR] [RUNS] [SECONDS]
# Runs in a private D-Bus session with an unlocked keyring and its own virtual display, with a
# scratch HOME, as the end-to-end tests do.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
# shellcheck source=scripts/session.sh
. "$root/scripts/session.sh"
if [ "${TARNWICK_BENCH_INSIDE:-}" != 1 ]; then
  tarnwick_session_run TARNWICK_BENCH_INSIDE tarnwick-bench "$0" "$@"
fi
# shellcheck source=scripts/node.sh
. "$root/scripts/node.sh"
tarnwick_use_node "$root"
tarnwick_session_start
build=$(cd "${1:-$root/build}" && pwd)
TARNWICK_BUILD_DIR="$build" node "$here/idle_cpu.mjs" "${2:-3}" "${3:-20}"
