#!/usr/bin/env python3
"""The Git runs behind backend commands, shared by the benchmarks that hold a command against
the plain Git it runs: one `tarnwick-invoke --lines` process, the capture of each command's
runs through a logging `git` first on PATH, and their replay started with posix_spawn.

As a program, `git_runs.py serve INVOKE WORK` reads WORK/commands.tsv (LABEL, COMMAND, JSON),
captures every command's runs, prints "ready", then answers each LABEL line of standard input
with the milliseconds that label's runs took, replayed one after the other ("LABEL TIMES": the
mean over TIMES such passes).
"""
import json
import os
import shutil
import subprocess
import sys
import time

real_git = shutil.which("git")
devnull = os.open(os.devnull, os.O_RDWR)


def read_commands(work):
    commands = []
    with open(os.path.join(work, "commands.tsv"), encoding="utf-8") as listing:
        for row in listing.read().splitlines():
            label, name, args = row.split("\t", 2)
            commands.append((label, name, args))
    return commands


def request(name, args):
    return f"{name}\t{args}\n".encode()


class Lines:
    """One --lines process: a call writes one line and reads one answer line."""

    def __init__(self, invoke, env=None):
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


def capture(invoke, work, commands):
    """Label -> the runs (folder, arguments with the pinned -c settings, environment) its
    command made, recorded by a logging git first on PATH."""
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
    capturer = Lines(invoke, dict(os.environ, PATH=log_dir + ":" + os.environ.get("PATH", "")))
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
    return plain_runs


def run_plain(run, own_session=False):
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


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] != "serve":
        raise SystemExit("usage: git_runs.py serve INVOKE WORK")
    runs = capture(sys.argv[2], sys.argv[3], read_commands(sys.argv[3]))
    print("ready", flush=True)
    for line in sys.stdin:
        # "LABEL" or "LABEL TIMES": the label's runs replayed TIMES over, the mean of one pass.
        label, _, times = line.strip().partition(" ")
        times = int(times or 1)
        print(f"{timed(lambda: [run_plain(run) for _ in range(times) for run in runs[label]]) / times:.3f}", flush=True)
