#!/usr/bin/env bash
# Installs what the build needs (idempotent), builds the interface and the executable into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# shellcheck source=scripts/node.sh
. "$root/scripts/node.sh"
# shellcheck source=scripts/phases.sh
. "$root/scripts/phases.sh"

# What the build and the tests use, and nothing else: the compilers and build tools (curl
# brings Node when the system's is too old), the libraries, and for the tests WebKitWebDriver,
# Xvfb, the session bus and its keyring, secret-tool, ImageMagick's convert (a picture's pixels)
# and clang-format. run.sh adds what only the running application wants.
packages=(
  g++ cmake ninja-build pkg-config git curl ca-certificates
  libwebkit2gtk-4.1-dev webkit2gtk-driver
  nlohmann-json3-dev libfmt-dev libbrotli-dev libsqlite3-dev libcurl4-openssl-dev libsodium-dev libsecret-1-dev
  libgtest-dev libgmock-dev libbenchmark-dev libx11-dev
  xvfb imagemagick dbus gnome-keyring libsecret-tools clang-format
)
# With TARNWICK_RUN_PACKAGES, also what the application plays audio and video previews with.
[ -z "${TARNWICK_RUN_PACKAGES:-}" ] || packages+=(gstreamer1.0-libav)

tarnwick_phase packages
# A package whose triggers are still pending (a machine busy with its automatic updates) is
# installed and usable all the same.
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -Eq '^install ok (installed|triggers-pending|triggers-awaited)$' ||
    missing+=("$p")
done

# apt-get, waiting (bounded) while another package manager holds its locks: a freshly booted
# machine may be running its automatic updates.
apt_get_waiting() {
  local output
  for _ in $(seq 60); do
    if output=$("$@" -o DPkg::Lock::Timeout=10 2>&1); then return 0; fi
    if ! grep -Eq 'Could not get lock|Unable to acquire|is held by process' <<<"$output"; then
      printf '%s\n' "$output" >&2
      return 1
    fi
    echo "build: waiting for the package manager's lock"
    sleep 10
  done
  printf '%s\n' "$output" >&2
  echo "build: the package manager stayed locked for 20 minutes" >&2
  return 1
}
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
  apt_get_waiting "${sudo[@]}" apt-get update -qq
  apt_get_waiting "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

tarnwick_phase Node
# Node for the interface: the system's when it is recent enough, otherwise one brought into build/node.
mkdir -p build
if tarnwick_node_suitable && command -v npm >/dev/null 2>&1; then
  rm -rf build/node
  echo "build: using the system's Node $(node -p 'process.versions.node')"
else
  tarnwick_bring_node "$root"
fi
tarnwick_use_node "$root"

# The interface's packages.
tarnwick_phase "interface packages"
(
  cd ui
  if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
  fi
)

# The interface's command list is generated from the backend's rows by the test command
# runner, which needs no interface: it comes first, then the interface, then the executable
# that embeds the interface.
tarnwick_phase "command list"
generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target command-list

tarnwick_phase "interface build"
(
  cd ui
  stamp=../build/ui.stamp
  if [ -f "$stamp" ] && [ -f dist/index.html ] &&
    [ -z "$(find . -path ./dist -prune -o -path ./node_modules -prune -o -newer "$stamp" -print -quit)" ] &&
    [ ! node_modules/.package-lock.json -nt "$stamp" ]; then
    echo "build: the interface is up to date"
  else
    touch "$stamp.next"
    npm run --silent build
    mv "$stamp.next" "$stamp"
  fi
)

# The executable, the test command runner and the tests.
tarnwick_phase "backend build"
cmake --build build -j"$(nproc)"
tarnwick_phase
