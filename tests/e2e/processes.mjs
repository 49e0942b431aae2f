// The processes a test started, each in a process group of its own, so whatever they start in
// turn (the driver's application, its page processes) can be stopped together.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { constants } from 'node:os';

import { WAIT_MS } from './bounds.mjs';

const groups = new Set();

// spawn() for test processes: the child leads a new process group that stopAll() ends.
export function spawnTracked(file, args, options = {}) {
  const child = spawn(file, args, { ...options, detached: true });
  if (child.pid) {
    groups.add(child.pid);
  }
  return child;
}

// A process's name, state letter and parent from /proc/PID/stat, or null once it has ended.
function procStat(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const close = stat.lastIndexOf(')');
    const [state, parent] = stat.slice(close + 2).split(' ');
    return { name: stat.slice(stat.indexOf('(') + 1, close), state, parent: Number(parent) };
  } catch {
    return null;
  }
}

// Every process below pid, so a driven application never outlives its test.
export function descendants(pid) {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    if (procStat(entry)?.parent === pid) out.push(Number(entry), ...descendants(Number(entry)));
  }
  return out;
}

// The processes below pid whose name starts with `name` (Linux /proc names are cut at 15 bytes).
export function descendantsNamed(pid, name) {
  return descendants(pid).filter((candidate) => {
    const shown = procStat(candidate)?.name;
    return Boolean(shown) && name.startsWith(shown.slice(0, 15));
  });
}

const kill = (pid) => {
  try {
    process.kill(pid, 'SIGKILL');
  } catch {
    // Already gone.
  }
};

// Whether pid is still running (a zombie waiting to be reaped has ended).
const running = (pid) => (procStat(pid)?.state ?? 'Z') !== 'Z';

// Ends the group pid leads and anything below pid that left the group, whether or not pid
// itself is still running. Returns the processes it signalled.
export function stopTree(pid) {
  const below = descendants(pid);
  kill(-pid);
  below.forEach(kill);
  groups.delete(pid);
  return [pid, ...below];
}

// Ends every group started since the last call. Returns the processes it signalled.
export function stopAll() {
  return [...groups].flatMap(stopTree);
}

// stopAll(), then waits (at most the suite's bound) until those processes have ended.
export async function stopAllAndWait(timeoutMs = WAIT_MS) {
  const signalled = stopAll();
  const deadline = Date.now() + timeoutMs;
  while (signalled.some(running)) {
    if (Date.now() > deadline) throw new Error(`processes still running after ${timeoutMs} ms: ${signalled.filter(running).join(' ')}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The groups are detached from the terminal's, so an interrupt does not reach them: end them
// when this process is interrupted or stopped as well as when it exits.
process.on('exit', stopAll);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => process.exit(128 + constants.signals[signal]));
}
