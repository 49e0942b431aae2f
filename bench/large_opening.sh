#!/usr/bin/env bash
# Opening large repositories beside other Git programs (bench/large_opening.mjs):
#   bench/large_opening.sh [BUILD_DIR] [ROUNDS]
# Runs in a private D-Bus session with an unlocked keyring and its own virtual display, with a
# scratch HOME, as the end-to-end tests do. The peers come from Debian (for the bench only):
#   apt-get install -y gitk tig gitg qgit git-cola x11-apps   (x11-apps: xwd, the screen captures)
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
TARNWICK_BUILD_DIR="$build" node "$here/large_opening.mjs" "${2:-3}"
