#!/usr/bin/env bash
# Opening large repositories beside other Git programs (bench/large_opening.mjs):
#   bench/large_opening.sh [BUILD_DIR] [ROUNDS]
# Runs in a private D-Bus session with an unlocked keyring and its own virtual display, with a
# scratch HOME, as the end-to-end tests do. The peers come from Debian (for the bench only):
#   apt-get install -y gitk tig gitg qgit git-cola xdotool
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
if [ "${TARNWICK_BENCH_INSIDE:-}" != 1 ]; then
  scratch=$(mktemp -d /tmp/tarnwick-bench.XXXXXX)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/home" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/home/.local/share" \
    TARNWICK_BENCH_INSIDE=1 TARNWICK_TEST_SCRATCH="$scratch" dbus-run-session -- "$0" "$@"
  exit $?
fi
# shellcheck source=scripts/node.sh
. "$root/scripts/node.sh"
tarnwick_use_node "$root"
printf %s tarnwick-bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null
gdbus wait --session --timeout 10 org.freedesktop.secrets
exec 3> "$TARNWICK_TEST_SCRATCH/display"
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp -noreset >"$TARNWICK_TEST_SCRATCH/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$TARNWICK_TEST_SCRATCH/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$TARNWICK_TEST_SCRATCH/display")"
build=$(cd "${1:-$root/build}" && pwd)
TARNWICK_BUILD_DIR="$build" node "$here/large_opening.mjs" "${2:-3}"
