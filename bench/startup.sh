#!/bin/sh
# Start-up of the real application against a floor, under the current X display:
#   bench/startup.sh [BUILD_DIR] [RUNS]
# The floor (bench/startup_floor.cpp, built here with the same WebKitGTK) opens one window on a
# static page of a scheme like the asset scheme. Floor and application runs alternate; each
# application run starts with fresh data folders. Both write timing marks to standard error
# (TARNWICK_STARTUP_TIMING); see bench/startup_timing.py for the figures. Run it under
# dbus-run-session, as the end-to-end tests are.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-7}
floor="$build/startup-floor"
sources="$here/startup_floor.cpp $root/src/shell/paint_timing.cpp $root/src/startup/timing.cpp $root/src/shell/compositing.cpp $root/src/platform/gpu_linux.cpp"
stale=0
[ -x "$floor" ] || stale=1
for f in $sources; do [ "$f" -nt "$floor" ] && stale=1; done
if [ "$stale" = 1 ]; then
  # shellcheck disable=SC2046,SC2086
  g++ -std=c++20 -O2 -I"$root/src" -o "$floor" $sources $(pkg-config --cflags --libs webkit2gtk-4.1)
fi
exec python3 "$here/startup_timing.py" "$floor" "$build/mosslantern" "$runs"
