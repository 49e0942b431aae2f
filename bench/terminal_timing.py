#!/usr/bin/env python3
"""Times `execute_terminal_command` through one `tarnwick-invoke --lines` process against the
same shell given the same commands through a plain pipe. Driven by terminal.sh.

Usage: terminal_timing.py INVOKE REPO RUNS
"""
import json
import os
import statistics
import subprocess
import sys
import time

invoke, repo, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
COMMANDS = os.environ.get("TW_COMMANDS", "true|git status").split("|")


def read_until(fd, pending, marker):
    """Reads from fd until `marker` is in the data; returns (data up to it, the rest)."""
    data = pending
    while True:
        at = data.find(marker)
        if at >= 0:
            return data[:at], data[at + len(marker):]
        chunk = os.read(fd, 1 << 20)
        if not chunk:
            raise SystemExit("the process ended early")
        data += chunk


class Lines:
    """One --lines process: a call writes one request line and reads one answer line."""

    def __init__(self):
        self.proc = subprocess.Popen([invoke, "--lines"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.pending = b""

    def call(self, name, args):
        os.write(self.proc.stdin.fileno(), f"{name}\t{json.dumps(args)}\n".encode())
        line, self.pending = read_until(self.proc.stdout.fileno(), self.pending, b"\n")
        answer = json.loads(line)
        if "ok" not in answer:
            raise SystemExit(f"{name} failed: {answer['error']}")
        return answer["ok"]

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


class PlainShell:
    """The shell on pipes: each command is followed by an echo of a marker line."""

    def __init__(self, program, args):
        self.proc = subprocess.Popen([program, *args], cwd=repo, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, bufsize=0)
        self.pending = b""
        self.count = 0

    def run(self, command):
        self.count += 1
        marker = f"__PLAIN_{self.count}__"
        os.write(self.proc.stdin.fileno(), f"{command}\necho {marker}\n".encode())
        out, self.pending = read_until(self.proc.stdout.fileno(), self.pending, marker.encode() + b"\n")
        return out

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


ours = Lines()
shells = ours.call("list_terminal_shells", {})
if not shells:
    raise SystemExit("no shell offered on this machine")
session = ours.call("start_terminal_session", {"repoPath": repo})
shell_id = session["shellId"]

# The plain side runs the same program with the same arguments as the session.
sys.path.insert(0, os.path.dirname(__file__))
program = None
with open("/etc/shells", encoding="utf-8") as listing:
    candidates = [os.environ.get("SHELL", "")] + [line.strip() for line in listing if line.startswith("/")]
names = {"posix": "sh", "ksh": "ksh"}
wanted = names.get(shell_id, shell_id)
for candidate in candidates:
    if candidate and os.path.basename(candidate) == wanted and os.access(candidate, os.X_OK):
        program = candidate
        break
if program is None:
    raise SystemExit(f"cannot find the program of shell {shell_id}")
args = ["--noprofile", "--norc", "-s"] if wanted == "bash" else ["-s"]
plain = PlainShell(program, args)
print(f"shell: {session['shellLabel']} ({program} {' '.join(args)}), repository {repo}", file=sys.stderr)

samples = {(side, command): [] for side in ("plain", "ours") for command in COMMANDS}
for command in COMMANDS:  # warm both sides (and the file cache) once
    plain.run(command)
    ours.call("execute_terminal_command", {"sessionId": session["sessionId"], "command": command})
for _ in range(runs):
    for command in COMMANDS:
        start = time.perf_counter()
        plain.run(command)
        samples[("plain", command)].append((time.perf_counter() - start) * 1000)
        start = time.perf_counter()
        result = ours.call("execute_terminal_command", {"sessionId": session["sessionId"], "command": command})
        samples[("ours", command)].append((time.perf_counter() - start) * 1000)
        if result["exitCode"] != 0:
            raise SystemExit(f"{command} failed in the session: {result['output']}")

ours.call("close_terminal_session", {"sessionId": session["sessionId"]})
ours.close()
plain.close()
for command in COMMANDS:
    p = statistics.median(samples[("plain", command)])
    o = statistics.median(samples[("ours", command)])
    print(f"{command:<12} plain shell {p:8.2f} ms   execute_terminal_command {o:8.2f} ms   ratio {o / p:.2f}")
