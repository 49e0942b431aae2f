# shellcheck shell=bash
# The private session the tests and the benchmarks run the application in. Sourced by test.sh
# and bench/large_opening.sh. They never touch the user's own data, keyring or display:
#
#   if [ "${TARNWICK_TEST_INSIDE:-}" != 1 ]; then
#     tarnwick_session_run TARNWICK_TEST_INSIDE tarnwick-test "$0" "$@"   # does not return
#   fi
#   tarnwick_session_start
#
# The first part runs the script again in a scratch folder with its own HOME, XDG_RUNTIME_DIR
# and XDG_DATA_HOME, inside a private D-Bus session, and removes the folder when it ends; the
# second, inside, unlocks a keyring and starts a virtual display, stopped when the script ends.

# Runs command $3... inside a private D-Bus session with variable $1 set to 1 and a scratch
# folder named after $2 (TARNWICK_TEST_SCRATCH, removed afterwards), then exits with its status.
tarnwick_session_run() {
  local inside=$1 name=$2
  shift 2
  tarnwick_session_scratch=$(mktemp -d "/tmp/$name.XXXXXX")
  trap 'rm -rf "$tarnwick_session_scratch"' EXIT
  mkdir -p "$tarnwick_session_scratch/home" "$tarnwick_session_scratch/runtime"
  chmod 700 "$tarnwick_session_scratch/runtime"
  local status=0 tmp_before
  tmp_before=$(tarnwick_tmp_entries)
  env HOME="$tarnwick_session_scratch/home" XDG_RUNTIME_DIR="$tarnwick_session_scratch/runtime" \
    XDG_DATA_HOME="$tarnwick_session_scratch/home/.local/share" \
    "$inside=1" TARNWICK_TEST_SCRATCH="$tarnwick_session_scratch" \
    dbus-run-session -- "$@" || status=$?
  tarnwick_session_leftovers "$tmp_before" || { [ $status -ne 0 ] || status=1; }
  exit $status
}

# The entries of /tmp this user owns, one per line.
tarnwick_tmp_entries() {
  find /tmp -mindepth 1 -maxdepth 1 -user "$(id -u)" -printf '%f\n' 2>/dev/null | sort
}

# The processes still carrying the session's scratch folder in their environment: everything
# the run started inherits it, so whatever of the run is left has it.
tarnwick_session_processes() {
  local marker="TARNWICK_TEST_SCRATCH=$tarnwick_session_scratch" environ pid
  # Only this user's processes can be read; a process that ends meanwhile is just left out.
  grep -lzxF -- "$marker" /proc/[0-9]*/environ 2>/dev/null | while IFS= read -r environ; do
    pid=${environ#/proc/}
    echo "${pid%/environ}"
  done
  return 0
}

# After the run: nothing it started may still run, and nothing it wrote in /tmp may stay (the
# entries of /tmp that were not there before it, besides its own scratch folder). Waits until
# the session's last programs have ended as the bus goes, then names and ends what is left and
# fails. $1: the entries of /tmp before the run.
tarnwick_session_leftovers() {
  local before=$1 left pid tries=0 entry entries clean=0
  left=$(tarnwick_session_processes)
  while [ -n "$left" ] && [ $tries -lt 300 ]; do
    tries=$((tries + 1))
    sleep 0.1
    left=$(tarnwick_session_processes)
  done
  if [ -n "$left" ]; then
    clean=1
    echo "the run left processes running:" >&2
    for pid in $left; do
      echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
      kill -KILL "$pid" 2>/dev/null || true
    done
  fi
  entries=$(comm -13 <(printf '%s\n' "$before") <(tarnwick_tmp_entries) | grep -vxF -- "${tarnwick_session_scratch#/tmp/}" || true)
  if [ -n "$entries" ]; then
    clean=1
    echo "the run left entries in /tmp:" >&2
    while IFS= read -r entry; do echo "  /tmp/$entry" >&2; done <<<"$entries"
  fi
  return $clean
}

# Inside the session: an unlocked keyring answering on the bus, and a virtual display in
# DISPLAY, stopped when the script exits.
tarnwick_session_start() {
  printf %s tarnwick-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  gdbus wait --session --timeout 10 org.freedesktop.secrets

  # -noreset: by default the server resets when its last client leaves, and closes every
  # connection still being set up, so an application starting just as the previous test's one
  # ends finds no display (gtk_init_check fails).
  exec 3>"$TARNWICK_TEST_SCRATCH/display"
  Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp -noreset >"$TARNWICK_TEST_SCRATCH/xvfb.log" 2>&1 &
  tarnwick_session_xvfb=$!
  trap 'kill $tarnwick_session_xvfb 2>/dev/null || true' EXIT
  for _ in $(seq 100); do [ -s "$TARNWICK_TEST_SCRATCH/display" ] && break; sleep 0.1; done
  DISPLAY=":$(head -n1 "$TARNWICK_TEST_SCRATCH/display")"
  export DISPLAY
}
