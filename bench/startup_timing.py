"""Alternating start-up runs of the floor and the application (driven by bench/startup.sh).

Each run is timed from just before the program is started to its timing marks, read from
standard error: the start-up window's first contentful paint against the floor's, and the main
page's ready call (its `startup_ready`) against the start-up window's first contentful paint.
"""
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

floor, app, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
MARK = "tarnwick-timing "


def run(argv, wanted, env):
    """Starts argv, returns {(label, event): ms after start} once every wanted mark came."""
    marks = {}
    started = time.time() * 1000
    child = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, start_new_session=True)
    buffer = b""
    deadline = time.monotonic() + 30
    try:
        while not wanted <= marks.keys() and time.monotonic() < deadline:
            ready, _, _ = select.select([child.stderr], [], [], 0.5)
            if not ready:
                if child.poll() is not None:
                    break
                continue
            chunk = os.read(child.stderr.fileno(), 65536)
            if not chunk:
                break
            buffer += chunk
            *lines, buffer = buffer.split(b"\n")
            for line in lines:
                text = line.decode(errors="replace")
                if text.startswith(MARK):
                    label, event, at = text[len(MARK):].split()
                    marks.setdefault((label, event), float(at) - started)
    finally:
        try:
            os.killpg(child.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        child.wait()
    missing = wanted - marks.keys()
    if missing:
        raise SystemExit(f"{argv[0]}: no mark {sorted(missing)} within 30 s")
    return marks


def fresh_env(scratch):
    env = dict(os.environ, TARNWICK_STARTUP_TIMING="1")
    for name in ("home", "data", "config", "cache"):
        os.makedirs(os.path.join(scratch, name), exist_ok=True)
    env.update(HOME=os.path.join(scratch, "home"), XDG_DATA_HOME=os.path.join(scratch, "data"),
               XDG_CONFIG_HOME=os.path.join(scratch, "config"), XDG_CACHE_HOME=os.path.join(scratch, "cache"))
    return env


FCP = "first-contentful-paint"
figures = {k: [] for k in ("floor", "startup", "startup-committed", "main-loaded", "main-ready", "ready-after-startup")}
for _ in range(runs):
    with tempfile.TemporaryDirectory(prefix="tw-startup-") as scratch:
        m = run([floor], {("floor", FCP)}, fresh_env(scratch))
        figures["floor"].append(m[("floor", FCP)])
    with tempfile.TemporaryDirectory(prefix="tw-startup-") as scratch:
        m = run([app], {("startup", FCP), ("main", "ready"), ("main", "loaded")}, fresh_env(scratch))
        figures["startup"].append(m[("startup", FCP)])
        figures["startup-committed"].append(m[("startup", "committed")])
        figures["main-loaded"].append(m[("main", "loaded")])
        figures["main-ready"].append(m[("main", "ready")])
        figures["ready-after-startup"].append(m[("main", "ready")] - m[("startup", FCP)])

med = {k: statistics.median(v) for k, v in figures.items()}
print(f"runs: {runs} (alternating floor and application; ms after the program was started, medians)")
print(f"floor: first contentful paint {med['floor']:.0f}"
      f" (all {', '.join(f'{x:.0f}' for x in figures['floor'])})")
print(f"start-up window: page committed {med['startup-committed']:.0f},"
      f" first contentful paint {med['startup']:.0f} (all {', '.join(f'{x:.0f}' for x in figures['startup'])})")
print(f"start-up window / floor: {med['startup'] / med['floor']:.2f}x (goal at most 1.3x)")
print(f"main page: loaded {med['main-loaded']:.0f}, ready {med['main-ready']:.0f};"
      f" ready {med['ready-after-startup']:.0f} ms after the start-up window's first contentful paint (goal at most 1000)")
