# Shared by the shell benchmarks: set-up, timing one run, medians, and the comparison line.
# Source it; the caller fills the associative array `samples` (name -> "ms ms ms ...").

# bench_setup [BUILD_DIR] [RUNS]: sets invoke, runs, a throwaway work folder with repo inside
# it, and a Git environment free of the user's configuration.
bench_setup() {
  local build_dir=${1:-build}
  runs=${2:-21}
  invoke="$(cd "$build_dir" && pwd)/tarnwick-invoke"
  [ -x "$invoke" ] || { echo "no $invoke; build the target tarnwick-invoke first" >&2; exit 2; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  repo="$work/repo"
  export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null LC_ALL=C.UTF-8
}

elapsed_ms() {  # runs "$@" once, prints milliseconds with three decimals
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 ))" | awk '{printf "%.3f\n", $1 / 1000}'
}

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

median_of() { tr ' ' '\n' <<<"${samples[$1]}" | grep . | median; }

# report WIDTH LABEL PLAIN_NAME OURS_NAME
report() {
  local plain ours
  plain=$(median_of "$3")
  ours=$(median_of "$4")
  awk -v w="$1" -v label="$2" -v p="$plain" -v o="$ours" \
    'BEGIN {printf "%-*s git %8.2f ms   tarnwick-invoke %8.2f ms   ratio %.2f\n", w, label, p, o, o / p}'
}

report_startup() {
  awk -v s="$(median_of startup_only)" 'BEGIN {printf "tarnwick-invoke start-up alone (no Git run): %.2f ms\n", s}'
}
