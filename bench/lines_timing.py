#!/usr/bin/env python3
"""Times commands through one `tarnwick-invoke --lines` process against the plain git runs
they make. Driven by invoke_lines.sh; reads WORK/commands.tsv (LABEL, COMMAND, JSON).

Usage: lines_timing.py INVOKE WORK RUNS
"""
import statistics
import sys

from git_runs import Lines, capture, read_commands, request, run_plain, timed

invoke, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
commands = read_commands(work)
# 1. Which git runs each command makes.
plain_runs = capture(invoke, work, commands)


# 2. Interleaved rounds: each command's plain runs, then the command through --lines.
lines = Lines(invoke)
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
