#!/usr/bin/env bash
# Builds, then starts Tarnwick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
exec "$root/build/mosslantern" "$@"
