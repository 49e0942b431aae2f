# shellcheck shell=bash
# The private session the tests and benchmarks run the application in. Sourced by test.sh
# and bench/large_opening.sh. They never touch the user's own data, keyring or display:
#
#   if [ "${TARNWICK_TEST_INSIDE:-}" != 1 ]; then
#     tarnwick_session_run TARNWICK_TEST_INSIDE tarnwick-test "$0" "$@"   # does not return
#   fi
#   tarnwick_session_start
#
# The first part runs the script again in a scratch folder with its own HOME, XDG_RUNTIME_DIR,
# XDG_DATA_HOME and TMPDIR, inside a private D-Bus session, and removes the folder when it ends;
# the second, inside, unlocks a keyring and starts a virtual display, stopped when the script
# ends. tarnwick_session_nested runs a program in a further session of the same kind, beside
# the first one (the end-to-end tests run on two displays at once).

tarnwick_session_script=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/session.sh

# Runs command $3... inside a private D-Bus session with variable $1 set to 1 and a scratch
# folder named after $2 (TARNWICK_TEST_SCRATCH, removed afterwards), then exits with its status.
# Every program of the run gets its temporary folder (TMPDIR) inside the scratch folder.
tarnwick_session_run() {
  local inside=$1 name=$2
  shift 2
  tarnwick_session_scratch=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
  trap 'rm -rf "$tarnwick_session_scratch"' EXIT
  mkdir -p "$tarnwick_session_scratch/home" "$tarnwick_session_scratch/runtime" "$tarnwick_session_scratch/tmp"
  chmod 700 "$tarnwick_session_scratch/runtime"
  local status=0
  # The bus must not carry the caller's display (the user's own, or the display of the session
  # this one runs in): the services it starts on demand would work on that display. The
  # accessibility bus, which the toolkit and the web view ask for, publishes its address on
  # its display, and its registry looks for the bus there: with one display for every session,
  # a registry one session started joined another session's bus, and the application waited
  # for a registry that never came until the bus gave up on it (two minutes). Without a
  # display, both find their bus through the session bus.
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$tarnwick_session_scratch/home" XDG_RUNTIME_DIR="$tarnwick_session_scratch/runtime" \
    XDG_DATA_HOME="$tarnwick_session_scratch/home/.local/share" TMPDIR="$tarnwick_session_scratch/tmp" \
    "$inside=1" TARNWICK_TEST_SCRATCH="$tarnwick_session_scratch" \
    dbus-run-session -- "$@" || status=$?
  tarnwick_session_leftovers || { [ $status -ne 0 ] || status=1; }
  exit $status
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

# What the run's own programs left in the temporary folders, one path a line: whatever is in the
# TMPDIR the run gave them, and the socket (and lock, for servers that make one) in /tmp of a
# virtual display the run started, which X servers keep there whatever TMPDIR says, while it is
# the same file the run's server made. Nothing else in /tmp is the run's: other programs of the
# machine write there meanwhile (and the first display of a machine makes /tmp/.X11-unix itself).
tarnwick_session_tmp_leftovers() {
  local path made
  find "$tarnwick_session_scratch/tmp" -mindepth 1 -maxdepth 1 2>/dev/null | sort
  [ -f "$tarnwick_session_scratch/x-entries" ] || return 0
  while read -r path made; do
    [ "$(stat -c %d:%i "$path" 2>/dev/null)" != "$made" ] || echo "$path"
  done <"$tarnwick_session_scratch/x-entries"
}

# After the run: nothing it started may still run, and nothing its programs wrote in the
# temporary folders may stay. Waits until the session's last programs have ended as the bus
# goes, then names and ends what is left and fails.
tarnwick_session_leftovers() {
  local left pid tries=0 entry entries clean=0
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
  entries=$(tarnwick_session_tmp_leftovers)
  if [ -n "$entries" ]; then
    clean=1
    echo "the run left entries in its temporary folders:" >&2
    while IFS= read -r entry; do echo "  $entry" >&2; done <<<"$entries"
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
  # ends finds no display (gtk_init_check fails). -displayfd: the server picks a free display
  # and writes its number once it accepts clients.
  local number=$XDG_RUNTIME_DIR/display
  Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp -noreset 3>"$number" >"$XDG_RUNTIME_DIR/xvfb.log" 2>&1 &
  tarnwick_session_xvfb=$!
  trap 'kill $tarnwick_session_xvfb 2>/dev/null || true' EXIT
  local tries=0
  while ! grep -q '^[0-9][0-9]*$' "$number" 2>/dev/null; do
    tries=$((tries + 1))
    if ! kill -0 "$tarnwick_session_xvfb" 2>/dev/null || [ $tries -gt 1200 ]; then
      echo "session: the virtual display did not start:" >&2
      cat "$XDG_RUNTIME_DIR/xvfb.log" >&2
      return 1
    fi
    sleep 0.05
  done
  DISPLAY=":$(head -n1 "$number")"
  export DISPLAY
  local entry
  for entry in "/tmp/.X11-unix/X${DISPLAY#:}" "/tmp/.X${DISPLAY#:}-lock"; do
    [ ! -e "$entry" ] || echo "$entry $(stat -c %d:%i "$entry")" >>"$TARNWICK_TEST_SCRATCH/x-entries"
  done
}

# Runs command $2... in a session of its own inside the running one, and answers its status:
# a private D-Bus session with an unlocked keyring and a virtual display, with HOME,
# XDG_RUNTIME_DIR and XDG_DATA_HOME in the folder $1 of the scratch folder. What it leaves is
# checked with the rest of the run.
tarnwick_session_nested() {
  local folder=$TARNWICK_TEST_SCRATCH/$1
  shift
  mkdir -p "$folder/home" "$folder/runtime"
  chmod 700 "$folder/runtime"
  # Without the running session's display, as in tarnwick_session_run.
  # shellcheck disable=SC2016
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$folder/home" XDG_RUNTIME_DIR="$folder/runtime" XDG_DATA_HOME="$folder/home/.local/share" \
    dbus-run-session -- bash -c '. "$0" && tarnwick_session_start && "$@"' "$tarnwick_session_script" "$@"
}
