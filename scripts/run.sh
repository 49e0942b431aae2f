#!/usr/bin/env bash
# Builds, then starts Tarnwick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The build's packages, and the codecs of the audio and video previews.
TARNWICK_RUN_PACKAGES=1 "$root/scripts/build.sh"
exec "$root/build/mosslantern" "$@"
