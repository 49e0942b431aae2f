#!/usr/bin/env bash
# Builds, then runs every test: C++ (CTest), the interface (Vitest) and end to end (the real
# application under Xvfb, driven through WebKitWebDriver). Starts what the tests need itself:
# a private D-Bus session with an unlocked keyring, and a virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/node.sh
. "$root/scripts/node.sh"
# shellcheck source=scripts/session.sh
. "$root/scripts/session.sh"

if [ "${TARNWICK_TEST_INSIDE:-}" != 1 ]; then
  "$root/scripts/build.sh"
  tarnwick_session_run TARNWICK_TEST_INSIDE tarnwick-test "$0" "$@"
fi

cd "$root"
# The same Node the interface was built with.
tarnwick_use_node "$root"
# The keyring, and a virtual display for the windowed tests.
tarnwick_session_start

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
