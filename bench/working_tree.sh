#!/usr/bin/env bash
# Working-tree staging against plain git. Prints medians of interleaved runs of
#   tarnwick-invoke apply_file_hunk (stage, then unstage one changed line of a 20,000-line
#     file)                                   vs  git apply --cached / --cached --reverse
#   tarnwick-invoke change_repository_folder "stage" on a folder of 5,000 new files
#                                             vs  git add -A -- <folder>/
# tarnwick-invoke includes process start-up and the root lookup, so raw times, the ratio and
# the start-up cost alone are shown. Resetting the index between folder runs is not timed.
# Usage: bench/working_tree.sh [BUILD_DIR] [RUNS]
set -euo pipefail

source "$(dirname "$0")/timing.sh"
bench_setup "$@"
export GIT_AUTHOR_NAME=Bench GIT_AUTHOR_EMAIL=bench@example.com GIT_COMMITTER_NAME=Bench GIT_COMMITTER_EMAIL=bench@example.com

echo "building the repository in $repo ..." >&2
git init -q -b main "$repo"
seq -f "line %g of the big file" 1 20000 >"$repo/big.txt"
git -C "$repo" add big.txt
git -C "$repo" commit -q -m base
sed -i 's/^line 10000 of the big file$/line 10000 changed/' "$repo/big.txt"
mkdir -p "$repo/many"
for d in $(seq 1 50); do
  mkdir -p "$repo/many/d$d"
  for f in $(seq 1 100); do echo "file $d/$f" >"$repo/many/d$d/f$f.txt"; done
done

git -C "$repo" diff -- big.txt >"$work/line.patch"
grep -q '^+line 10000 changed$' "$work/line.patch" || { echo "unexpected diff" >&2; exit 1; }
json() { python3 -c 'import json, sys; print(json.dumps(dict(zip(sys.argv[1::2], sys.argv[2::2]))))' "$@"; }
patch_text=$(cat "$work/line.patch"; echo x)
patch_text=${patch_text%x}
stage_args=$(json repoPath "$repo" filePath big.txt patch "$patch_text" | sed 's/}$/, "oldPath": null, "reverse": false}/')
unstage_args=${stage_args/\"reverse\": false/\"reverse\": true}
folder_args=$(json repoPath "$repo" folderPath many action stage)

plain_line() {
  git -C "$repo" apply --recount --cached - <"$work/line.patch"
  git -C "$repo" apply --recount --cached --reverse - <"$work/line.patch"
}
ours_line() {
  "$invoke" apply_file_hunk "$stage_args" >/dev/null
  "$invoke" apply_file_hunk "$unstage_args" >/dev/null
}
plain_folder() { git -C "$repo" add -A -- many/; }
ours_folder() { "$invoke" change_repository_folder "$folder_args" >/dev/null; }
startup_only() { "$invoke" apply_file_hunk '{}' >/dev/null; }  # argument error: no Git run
reset_index() { git -C "$repo" reset -q; }

# Sanity: the commands do what the plain runs do.
[ "$("$invoke" apply_file_hunk "$stage_args")" = '{"ok":null}' ] || { echo "apply_file_hunk failed" >&2; exit 1; }
[ "$(git -C "$repo" diff --cached --numstat)" = "$(printf '1\t1\tbig.txt')" ] || { echo "wrong line staged" >&2; exit 1; }
[ "$("$invoke" apply_file_hunk "$unstage_args")" = '{"ok":null}' ] || { echo "unstaging failed" >&2; exit 1; }
[ -z "$(git -C "$repo" diff --cached)" ] || { echo "line still staged" >&2; exit 1; }
[ "$("$invoke" change_repository_folder "$folder_args")" = '{"ok":null}' ] || { echo "folder stage failed" >&2; exit 1; }
[ "$(git -C "$repo" diff --cached --name-only | wc -l)" = 5000 ] || { echo "folder not staged" >&2; exit 1; }
reset_index


names=(plain_line ours_line plain_folder ours_folder startup_only)
declare -A samples
for name in "${names[@]}"; do "$name"; reset_index; done  # warm-up
for _ in $(seq 1 "$runs"); do
  for name in "${names[@]}"; do
    samples[$name]+="$(elapsed_ms "$name") "
    reset_index
  done
done

echo "medians of $runs interleaved runs"
report 34 "stage + unstage 1 line (20k lines)" plain_line ours_line
report 34 "stage folder of 5,000 files" plain_folder ours_folder
report_startup
