#!/usr/bin/env bash
# An interactive rebase of 200 commits with 20 rewords, in place, against the same plain
#   git rebase --interactive
# driven by a sequence editor that copies the same plan and a message editor that hands out
# the 20 messages in turn. Ours includes process start-up, the analysis and listing of the
# commits, the plan check, the operation record, the editor files and the completion steps.
# The branch is put back to its first commits between runs (not timed).
# Usage: bench/interactive_rebase.sh [BUILD_DIR] [RUNS]
set -euo pipefail

source "$(dirname "$0")/timing.sh"
bench_setup "${1:-build}" "${2:-9}"
export GIT_AUTHOR_NAME=Bench GIT_AUTHOR_EMAIL=bench@example.com GIT_COMMITTER_NAME=Bench GIT_COMMITTER_EMAIL=bench@example.com
export XDG_DATA_HOME="$work/data"

echo "building the repository in $repo ..." >&2
git init -q -b main "$repo"
git -C "$repo" config user.name Bench
git -C "$repo" config user.email bench@example.com
seq 1 50 >"$repo/base.txt"
git -C "$repo" add base.txt
git -C "$repo" commit -q -m base
git -C "$repo" checkout -q -b topic
for i in $(seq 1 200); do
  echo "commit $i" >"$repo/f$i.txt"
  git -C "$repo" add "f$i.txt"
  git -C "$repo" commit -q -m "commit $i"
done
original=$(git -C "$repo" rev-parse topic)
git -C "$repo" checkout -q main
echo "main moves" >"$repo/main.txt"
git -C "$repo" add main.txt
git -C "$repo" commit -q -m "main moves"
git -C "$repo" checkout -q topic

# The plan: every tenth commit reworded.
mkdir -p "$work/plain"
: >"$work/plain/todo"
plan="["
n=0
for hash in $(git -C "$repo" rev-list --reverse main..topic); do
  n=$((n + 1))
  if [ $((n % 10)) -eq 0 ]; then
    echo "reword $hash" >>"$work/plain/todo"
    echo "reworded $n" >"$work/plain/message-$(((n / 10) - 1)).txt"
    plan+="{\"hash\":\"$hash\",\"action\":\"reword\",\"message\":\"reworded $n\"},"
  else
    echo "pick $hash" >>"$work/plain/todo"
    plan+="{\"hash\":\"$hash\",\"action\":\"pick\"},"
  fi
done
plan="${plan%,}]"
args="{\"repoPath\":\"$repo\",\"sourceBranch\":\"topic\",\"baseBranch\":\"main\",\"plan\":$plan}"

cat >"$work/plain/sequence-editor" <<SCRIPT
#!/bin/sh
exec cp -- "$work/plain/todo" "\$1"
SCRIPT
cat >"$work/plain/message-editor" <<SCRIPT
#!/bin/sh
index=\$(cat "$work/plain/pointer")
echo \$((index + 1)) >"$work/plain/pointer"
exec cp -- "$work/plain/message-\$index.txt" "\$1"
SCRIPT
chmod 700 "$work/plain/sequence-editor" "$work/plain/message-editor"

put_back() { git -C "$repo" reset -q --hard "$original"; echo 0 >"$work/plain/pointer"; }
plain() {
  GIT_SEQUENCE_EDITOR="$work/plain/sequence-editor" GIT_EDITOR="$work/plain/message-editor" \
    git -C "$repo" rebase -q --interactive main >/dev/null
}
# The application's runner starts Git in a session of its own; on a loaded machine Linux's
# scheduler groups by session, so the plain run is also shown that way.
plain_session() {
  GIT_SEQUENCE_EDITOR="$work/plain/sequence-editor" GIT_EDITOR="$work/plain/message-editor" \
    setsid -w git -C "$repo" rebase -q --interactive main >/dev/null
}
ours() { "$invoke" interactive_rebase "$args" >"$work/answer" 2>/dev/null; }
startup_only() { "$invoke" interactive_rebase '{}' >/dev/null; }  # argument error: no Git run

check() {
  [ "$(git -C "$repo" rev-list --count main..topic)" = 200 ] || { echo "$1: commits lost" >&2; exit 1; }
  [ "$(git -C "$repo" log -1 --format=%s topic~10)" = "reworded 190" ] || { echo "$1: messages misplaced" >&2; exit 1; }
  [ "$(git -C "$repo" log -1 --format=%s topic~11)" = "commit 189" ] || { echo "$1: messages misplaced" >&2; exit 1; }
}
put_back; plain; check plain
put_back; ours; grep -q '"status":"completed"' "$work/answer" || { cat "$work/answer" >&2; exit 1; }; check ours

names=(plain plain_session ours startup_only)
declare -A samples
for _ in $(seq 1 "$runs"); do
  for name in "${names[@]}"; do
    put_back
    samples[$name]+="$(elapsed_ms "$name") "
  done
done

echo "medians of $runs interleaved runs"
report 48 "interactive rebase, 200 commits, 20 rewords" plain ours
report 48 "the same, plain Git in a session of its own" plain_session ours
report_startup
