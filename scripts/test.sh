#!/usr/bin/env bash
# Builds, then runs every test: C++ (CTest), the interface (Vitest) and end to end (the real
# application under Xvfb, driven through WebKitWebDriver). Starts what the tests need itself:
# a private D-Bus session with an unlocked keyring, and a virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/node.sh
. "$root/scripts/node.sh"

if [ "${TARNWICK_TEST_INSIDE:-}" != 1 ]; then
  "$root/scripts/build.sh"
  scratch=$(mktemp -d /tmp/tarnwick-test.XXXXXX)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/home" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  # Tests never touch the user's own data, keyring or display.
  HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/home/.local/share" \
    TARNWICK_TEST_INSIDE=1 TARNWICK_TEST_SCRATCH="$scratch" \
    dbus-run-session -- "$0" "$@"
  exit $?
fi

cd "$root"
# The same Node the interface was built with.
tarnwick_use_node "$root"
printf %s tarnwick-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
gdbus wait --session --timeout 10 org.freedesktop.secrets

# A virtual display for the windowed tests. -noreset: by default the server resets when its
# last client leaves, and closes every connection still being set up, so an application
# starting just as the previous test's one ends finds no display (gtk_init_check fails).
exec 3> "$TARNWICK_TEST_SCRATCH/display"
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp -noreset >"$TARNWICK_TEST_SCRATCH/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$TARNWICK_TEST_SCRATCH/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$TARNWICK_TEST_SCRATCH/display")"

status=0
echo "== checks"
(cd ui && npm run --silent lint) || status=1
./scripts/check-format.sh || status=1
echo "== C++ tests"
ctest --test-dir build --output-on-failure -j"$(nproc)" || status=1
echo "== interface tests"
(cd ui && npx vitest run) || status=1
echo "== end-to-end tests"
node tests/e2e/run.mjs || status=1

[ $status -eq 0 ] && echo "all tests passed" || echo "some tests failed"
exit $status
