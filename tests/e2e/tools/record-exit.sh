#!/bin/sh
# Runs the program a driver was asked to start ("$1", with the other arguments) and, when it
# ends, writes its exit status to $TARNWICK_E2E_EXIT_DIR/status; its error output goes to
# $TARNWICK_E2E_EXIT_DIR/stderr. A signal sent to this script is passed on to the program.
dir=${TARNWICK_E2E_EXIT_DIR:?}
program=$1
shift
# The trap comes before the program: a signal between its start and the trap would end this
# script alone and leave the program running with no status ever written. One that comes
# before the program has started is passed on once it has.
pid=
stop=
trap 'stop=1; [ -z "$pid" ] || kill -TERM "$pid" 2>/dev/null' TERM INT HUP
"$program" "$@" 2>"$dir/stderr" &
pid=$!
[ -z "$stop" ] || kill -TERM "$pid" 2>/dev/null
while :; do
  wait "$pid"
  status=$?
  # wait returns early when a signal arrives: carry on until the program has ended.
  kill -0 "$pid" 2>/dev/null || break
done
printf '%s\n' "$status" >"$dir/status.part" && mv "$dir/status.part" "$dir/status"
exit "$status"
