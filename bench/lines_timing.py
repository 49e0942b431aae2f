#!/usr/bin/env python3
"""Times commands through one `tarnwick-invoke --lines` process against the plain git runs
they make. Driven by invoke_lines.sh; reads WORK/commands.tsv (LABEL, COMMAND, JSON).

Usage: lines_timing.py INVOKE WORK RUNS
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

invoke, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
commands = []
with open(os.path.join(work, "commands.tsv"), encoding="utf-8") as listing:
    for row in listing.read().splitlines():
        label, name, args = row.split("\t", 2)
        commands.append((label, name, args))


class Lines:
    """One --lines process: a call writes one line and reads one answer line."""

    def __init__(self, env=None):
        self.proc = subprocess.Popen([invoke, "--lines"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     bufsize=0, env=env)
        self.out = self.proc.stdout.fileno()
        self.inp = self.proc.stdin.fileno()
        self.pending = b""

    def call(self, line):
        os.write(self.inp, line)
        data = self.pending
        while True:
            end = data.find(b"\n")
            if end >= 0:
                self.pending = data[end + 1:]
                return data[:end]
            chunk = os.read(self.out, 1 << 20)
            if not chunk:
                raise SystemExit("tarnwick-invoke --lines ended early")
            data += chunk

    def close(self):
        self.proc.stdin.close()
        code = self.proc.wait()
        if code != 0:
            raise SystemExit(f"tarnwick-invoke --lines exited with {code}")


def request(name, args):
    return f"{name}\t{args}\n".encode()


# 1. Which git runs each command makes: a logging git first on PATH records them.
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

capture_env = dict(os.environ, PATH=log_dir + ":" + os.environ.get("PATH", ""))
capturer = Lines(capture_env)
plain_runs = {}
for label, name, args in commands:
    open(log_file, "w").close()
    answer = capturer.call(request(name, args))
    if not answer.startswith(b'{"ok":'):
        raise SystemExit(f"{label} failed: {answer[:300].decode(errors='replace')}")
    with open(log_file, encoding="utf-8") as log:
        runs_of = [json.loads(row) for row in log]
    for run in runs_of:
        run["env"]["PATH"] = os.environ.get("PATH", "")
    plain_runs[label] = runs_of
capturer.close()

devnull = os.open(os.devnull, os.O_RDWR)


def run_plain(run, own_session):
    """One git run as a caller that keeps its output would make it; with own_session, in a
    session of its own, as the application's runner starts every Git run but pure readers."""
    read_end, write_end = os.pipe()
    os.chdir(run["cwd"])
    pid = os.posix_spawn(real_git, ["git"] + run["args"], run["env"], file_actions=[
        (os.POSIX_SPAWN_DUP2, devnull, 0),
        (os.POSIX_SPAWN_DUP2, write_end, 1),
        (os.POSIX_SPAWN_DUP2, devnull, 2),
        (os.POSIX_SPAWN_CLOSE, read_end),
    ], setsid=own_session)
    os.close(write_end)
    while os.read(read_end, 1 << 20):
        pass
    os.close(read_end)
    os.waitpid(pid, 0)


def timed(fn):
    start = time.perf_counter_ns()
    fn()
    return (time.perf_counter_ns() - start) / 1e6


# 2. Interleaved rounds: each command's plain runs, then the command through --lines.
lines = Lines()
no_git = request("inspect_repository", "{}")  # argument error: no Git run
samples = {label: ([], [], []) for label, _, _ in commands}
empty_calls = []
for round_index in range(runs + 2):
    for label, name, args in commands:
        plain_ms = timed(lambda: [run_plain(run, False) for run in plain_runs[label]])
        session_ms = timed(lambda: [run_plain(run, True) for run in plain_runs[label]])
        line = request(name, args)
        ours_ms = timed(lambda: lines.call(line))
        if round_index >= 2:  # two warm-up rounds
            for kept, ms in zip(samples[label], (plain_ms, session_ms, ours_ms)):
                kept.append(ms)
    call_ms = timed(lambda: lines.call(no_git))
    if round_index >= 2:
        empty_calls.append(call_ms)
lines.close()

print(f"medians of {runs} interleaved runs through one --lines process "
      "(5,000 commits, 3,000 files, 3,000 with changes)")
print("git: the same runs started from here; git/setsid: each in a session of its own "
      "(the runner starts readers in a process group only)")
worst = 0.0
for label, _, _ in commands:
    plain, session, ours = (statistics.median(s) for s in samples[label])
    ratio = ours / plain
    worst = max(worst, ratio)
    print(f"{label:<20} runs {len(plain_runs[label]):>2}  git {plain:7.2f} ms  git/setsid {session:7.2f} ms  "
          f"--lines {ours:7.2f} ms  ratio {ratio:.2f} ({ours / session:.2f} to git/setsid)  "
          f"difference {(ours - plain) * 1000:+6.0f} us")
print(f"a call without a Git run (argument error), round trip: {statistics.median(empty_calls) * 1000:.0f} us")
print(f"highest ratio: {worst:.2f}")
