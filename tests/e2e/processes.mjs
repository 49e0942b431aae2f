// The processes a test started, each in a process group of its own, so whatever they start in
// turn (the driver's application, its page processes) can be stopped together.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';

const groups = new Set();

// spawn() for test processes: the child leads a new process group that stopAll() ends.
export function spawnTracked(file, args, options = {}) {
  const child = spawn(file, args, { ...options, detached: true });
  if (child.pid) {
    groups.add(child.pid);
  }
  return child;
}

// Every process below pid, so a driven application never outlives its test.
export function descendants(pid) {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === pid) out.push(Number(entry), ...descendants(Number(entry)));
    } catch { /* gone */ }
  }
  return out;
}

const kill = (pid) => {
  try {
    process.kill(pid, 'SIGKILL');
  } catch {
    // Already gone.
  }
};

// Whether pid is still running (a zombie waiting to be reaped has ended).
function running(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
  } catch {
    return false;
  }
}

// Ends every group started since the last call, and anything below its leader that left the
// group, whether or not the leader is still running. Returns the processes it signalled.
export function stopAll() {
  const signalled = [];
  for (const pid of groups) {
    const below = descendants(pid);
    kill(-pid);
    below.forEach(kill);
    signalled.push(pid, ...below);
  }
  groups.clear();
  return signalled;
}

// stopAll(), then waits (at most a generous while) until those processes have ended.
export async function stopAllAndWait(timeoutMs = 30000) {
  const signalled = stopAll();
  const deadline = Date.now() + timeoutMs;
  while (signalled.some(running)) {
    if (Date.now() > deadline) throw new Error(`processes still running after ${timeoutMs} ms: ${signalled.filter(running).join(' ')}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

process.on('exit', stopAll);
