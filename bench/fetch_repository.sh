#!/usr/bin/env bash
# fetch_repository through one `tarnwick-invoke --lines` process against the plain git runs it
# makes, fetching 1,000 new commits (1,000 new files) from a local bare repository over a
# file:// URL.
#
# The git runs are recorded once by a logging `git` first on PATH (folder, arguments with the
# pinned -c settings, environment) and the plain side replays exactly those runs. Before every
# timed fetch, on both sides, the repository's .git folder is put back from a copy taken before
# the first fetch, so the fetched refs and objects are gone again and every round transfers the
# 1,000 commits. Rounds are interleaved; medians and the ratio ours/git are printed.
#
# Usage: bench/fetch_repository.sh [BUILD_DIR] [RUNS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
bench_setup "$@"
export GIT_AUTHOR_NAME=Bench GIT_AUTHOR_EMAIL=bench@example.com GIT_COMMITTER_NAME=Bench GIT_COMMITTER_EMAIL=bench@example.com

echo "building the remote and the clone in $work ..." >&2
git init -q -b main "$work/seed"
echo "first" >"$work/seed/first.txt"
git -C "$work/seed" add first.txt
git -C "$work/seed" commit -q -m first
git clone -q --bare "$work/seed" "$work/origin.git"
git clone -q "file://$work/origin.git" "$repo"
base=$(git -C "$work/origin.git" rev-parse main)
awk -v base="$base" 'BEGIN {
  for (i = 1; i <= 1000; i++) {
    msg = "commit " i;
    body = "";
    for (l = 1; l <= 20; l++) body = body "file " i " line " l "\n";
    printf "commit refs/heads/main\ncommitter Bench <bench@example.com> %d +0000\n", 1600000000 + i * 60;
    printf "data %d\n%s\n", length(msg), msg;
    if (i == 1) printf "from %s\n", base;
    printf "M 100644 inline new/dir%d/file%d.txt\ndata %d\n%s\n", i % 40, i, length(body), body;
  }
}' | git -C "$work/origin.git" fast-import --quiet
echo "origin: $(git -C "$work/origin.git" rev-list --count main) commits, clone at $(git -C "$repo" rev-list --count main)" >&2
cp -a "$repo/.git" "$work/pristine.git"

python3 - "$invoke" "$work" "$repo" "$runs" <<'PY'
import json, os, shutil, statistics, subprocess, sys, time

invoke, work, repo, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
pristine = os.path.join(work, "pristine.git")
line = ("fetch_repository\t" + json.dumps({"repoPath": repo}) + "\n").encode()


def restore():
    shutil.rmtree(os.path.join(repo, ".git"))
    shutil.copytree(pristine, os.path.join(repo, ".git"), symlinks=True)


class Lines:
    def __init__(self, env=None):
        self.proc = subprocess.Popen([invoke, "--lines"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     bufsize=0, env=env)
        self.pending = b""

    def call(self, request):
        os.write(self.proc.stdin.fileno(), request)
        data = self.pending
        while (end := data.find(b"\n")) < 0:
            chunk = os.read(self.proc.stdout.fileno(), 1 << 20)
            if not chunk:
                raise SystemExit("tarnwick-invoke --lines ended early")
            data += chunk
        self.pending = data[end + 1:]
        return data[:end]

    def close(self):
        self.proc.stdin.close()
        if self.proc.wait() != 0:
            raise SystemExit("tarnwick-invoke --lines failed")


real_git = shutil.which("git")
log_dir = os.path.join(work, "logging-bin")
log_file = os.path.join(work, "git-runs.jsonl")
os.makedirs(log_dir, exist_ok=True)
with open(os.path.join(log_dir, "git"), "w", encoding="utf-8") as wrapper:
    wrapper.write(f"""#!{sys.executable}
import json, os, sys
with open({log_file!r}, "a", encoding="utf-8") as log:
    log.write(json.dumps({{"cwd": os.getcwd(), "args": sys.argv[1:], "env": dict(os.environ)}}) + "\\n")
os.execv({real_git!r}, [{real_git!r}] + sys.argv[1:])
""")
os.chmod(os.path.join(log_dir, "git"), 0o755)

capturer = Lines(dict(os.environ, PATH=log_dir + ":" + os.environ.get("PATH", "")))
answer = capturer.call(line)
capturer.close()
if not answer.startswith(b'{"ok":'):
    raise SystemExit("fetch_repository failed: " + answer.decode(errors="replace"))
with open(log_file, encoding="utf-8") as log:
    plain_runs = [json.loads(row) for row in log]
for run in plain_runs:
    run["env"]["PATH"] = os.environ.get("PATH", "")
fetched = subprocess.run(["git", "-C", repo, "rev-list", "--count", "origin/main"], capture_output=True,
                         text=True).stdout.strip()
if fetched != "1001":
    raise SystemExit(f"the recorded fetch left origin/main at {fetched} commits")

devnull = os.open(os.devnull, os.O_RDWR)


def run_plain(run):
    """One recorded git run, in a session of its own with its output read, as the runner does."""
    read_out, write_out = os.pipe()
    read_err, write_err = os.pipe()
    os.chdir(run["cwd"])
    pid = os.posix_spawn(real_git, ["git"] + run["args"], run["env"], file_actions=[
        (os.POSIX_SPAWN_DUP2, devnull, 0),
        (os.POSIX_SPAWN_DUP2, write_out, 1),
        (os.POSIX_SPAWN_DUP2, write_err, 2),
        (os.POSIX_SPAWN_CLOSE, read_out),
        (os.POSIX_SPAWN_CLOSE, read_err),
    ], setsid=True)
    os.close(write_out)
    os.close(write_err)
    for fd in (read_out, read_err):
        while os.read(fd, 1 << 20):
            pass
        os.close(fd)
    os.waitpid(pid, 0)


def timed(fn):
    start = time.perf_counter_ns()
    fn()
    return (time.perf_counter_ns() - start) / 1e6


lines = Lines()
plain, ours = [], []
for round_index in range(runs + 2):
    restore()
    plain_ms = timed(lambda: [run_plain(run) for run in plain_runs])
    restore()
    result = []
    ours_ms = timed(lambda: result.append(lines.call(line)))
    if not result[0].startswith(b'{"ok":'):
        raise SystemExit("fetch_repository failed: " + result[0].decode(errors="replace"))
    if round_index >= 2:  # two warm-up rounds
        plain.append(plain_ms)
        ours.append(ours_ms)
lines.close()

p, o = statistics.median(plain), statistics.median(ours)
print(f"fetch_repository, 1,000 new commits from a local bare remote (file://), medians of {runs} interleaved rounds")
print(f"git runs per fetch: {len(plain_runs)} ({', '.join(' '.join(a for a in r['args'] if not a.startswith(('-c', 'diff.', 'color.', 'status.', 'core.', 'log.', 'i18n.'))) for r in plain_runs)})")
print(f"git {p:8.2f} ms   tarnwick-invoke --lines {o:8.2f} ms   ratio {o / p:.2f}   difference {(o - p) * 1000:+.0f} us")
PY
