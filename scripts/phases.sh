# shellcheck shell=bash
# How long each phase of a build or test run takes. Sourced by build.sh and test.sh:
#
#   tarnwick_phase packages    # ends the phase under way, if any, and starts "packages"
#   ...
#   tarnwick_phase             # ends the last one
#   tarnwick_phase_whole       # the time since this file was sourced, as phase "whole"
#
# Each phase that ends prints one line beginning with "time:": its wall-clock time and the
# processor time of the programs it ran (those that have ended and were waited for: a program
# left to run in the background counts only once it ends).

tarnwick_phase_ticks=$(getconf CLK_TCK 2>/dev/null || echo 100)

# Now: the wall-clock time in hundredths of a second, and the processor time (user, system) of
# this shell's ended children, in clock ticks.
tarnwick_phase_now() {
  local stat wall=${EPOCHREALTIME/[.,]/}
  read -r -a stat </proc/$$/stat
  echo "$((wall / 10000)) ${stat[15]} ${stat[16]}"
}

# Hundredths of a second, or clock ticks with a second argument, as m:ss.
tarnwick_phase_format() {
  local hundredths=$1
  [ -z "${2:-}" ] || hundredths=$((hundredths * 100 / tarnwick_phase_ticks))
  printf '%d:%02d' $((hundredths / 6000)) $((hundredths / 100 % 60))
}

# Prints the time of phase $1 begun at $2 (as tarnwick_phase_now gives it).
tarnwick_phase_print() {
  local name=$1 wall user system now_wall now_user now_system
  read -r wall user system <<<"$2"
  read -r now_wall now_user now_system <<<"$(tarnwick_phase_now)"
  printf 'time: %s %s wall, %s processor (user %s, system %s)\n' "$name" \
    "$(tarnwick_phase_format $((now_wall - wall)))" \
    "$(tarnwick_phase_format $((now_user + now_system - user - system)) ticks)" \
    "$(tarnwick_phase_format $((now_user - user)) ticks)" \
    "$(tarnwick_phase_format $((now_system - system)) ticks)"
}

tarnwick_phase_began=$(tarnwick_phase_now)
tarnwick_phase_name=
tarnwick_phase_since=

tarnwick_phase() {
  [ -z "$tarnwick_phase_name" ] || tarnwick_phase_print "$tarnwick_phase_name" "$tarnwick_phase_since"
  tarnwick_phase_name=${1:-}
  tarnwick_phase_since=$(tarnwick_phase_now)
}

tarnwick_phase_whole() {
  tarnwick_phase_print whole "$tarnwick_phase_began"
}
