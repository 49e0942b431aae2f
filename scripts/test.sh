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
# shellcheck source=scripts/phases.sh
. "$root/scripts/phases.sh"

# What the checkout holds beside its commit: the files Git sees changed or new, and the text of
# every change.
checkout_changes() {
  git -C "$root" status --porcelain=v1 --untracked-files=all
  git -C "$root" diff --no-ext-diff --no-textconv --binary HEAD | sha256sum
}

if [ "${TARNWICK_TEST_INSIDE:-}" != 1 ]; then
  # The files the build writes from the backend (the interface's command list and kinds, the
  # tests' copy of the table) are committed, so the interface builds on its own: a build that
  # has to write one again means the commit lacks it, and the run fails before any test.
  in_git=false
  git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1 && in_git=true
  $in_git && before=$(checkout_changes)
  tarnwick_phase build
  "$root/scripts/build.sh"
  if $in_git && [ "$(checkout_changes)" != "$before" ]; then
    echo "test: the build wrote files that differ from the commit:" >&2
    diff <(printf '%s\n' "$before") <(checkout_changes) | sed -n 's/^> /  /p' | grep -v -- ' -$' >&2 || true
    echo "test: a generated file must be committed as the build writes it (git add them, then commit)" >&2
    exit 1
  fi
  tarnwick_phase tests
  status=0
  (tarnwick_session_run TARNWICK_TEST_INSIDE tarnwick-test "$0" "$@") || status=$?
  tarnwick_phase
  tarnwick_phase_whole
  exit $status
fi

cd "$root"
# The same Node the interface was built with.
tarnwick_use_node "$root"
# The keyring, and a virtual display for the windowed tests.
tarnwick_session_start

status=0
echo "== checks"
tarnwick_phase checks
(cd ui && npm run --silent lint) || status=1
./scripts/check-format.sh || status=1
echo "== C++ tests"
tarnwick_phase "C++ tests"
ctest --test-dir build --output-on-failure -j"$(nproc)" || status=1
echo "== interface tests"
tarnwick_phase "interface tests"
(cd ui && npx vitest run) || status=1
echo "== end-to-end tests"
tarnwick_phase "end-to-end tests"
# Two workers, each with its own virtual display, keyring and session bus, where there are two
# cores for them.
e2e_workers=1
[ "$(nproc)" -lt 2 ] || e2e_workers=2
node tests/e2e/run.mjs --workers "$e2e_workers" || status=1
tarnwick_phase

[ $status -eq 0 ] && echo "all tests passed" || echo "some tests failed"
exit $status
