#!/usr/bin/env bash
# Installs what the build needs (idempotent), builds the interface and the executable into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# shellcheck source=scripts/node.sh
. "$root/scripts/node.sh"

packages=(
  build-essential cmake ninja-build pkg-config git curl ca-certificates
  libwebkit2gtk-4.1-dev webkit2gtk-driver gstreamer1.0-libav
  nlohmann-json3-dev libfmt-dev libbrotli-dev libsqlite3-dev libcurl4-openssl-dev libsodium-dev libsecret-1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libx11-dev
  xvfb xauth x11-utils imagemagick dbus gnome-keyring libsecret-tools clang-format
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "build: these Debian packages are missing and there is neither root nor sudo to install them:" >&2
      echo "  ${missing[*]}" >&2
      echo "build: as root, run: apt-get install --no-install-recommends ${missing[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "build: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Node for the interface: the system's when it is recent enough, otherwise one brought into build/node.
mkdir -p build
if tarnwick_node_suitable && command -v npm >/dev/null 2>&1; then
  rm -rf build/node
  echo "build: using the system's Node $(node -p 'process.versions.node')"
else
  tarnwick_bring_node "$root"
fi
tarnwick_use_node "$root"

# The interface.
(
  cd ui
  if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
  fi
  npm run --silent build
)

# The executable, the test command runner and the tests.
generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
