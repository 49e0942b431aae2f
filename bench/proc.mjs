// Figures of running processes read from Linux's /proc, for the benchmarks.
import { readFileSync, readdirSync } from 'node:fs';

const ticks = 100;  // USER_HZ on Linux

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// When the process started, in milliseconds since the epoch.
export function processStartEpochMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  const startTicks = Number(fields[19]);
  const uptime = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
  return Date.now() - (uptime - startTicks / ticks) * 1000;
}

// The newest process whose name is exactly `name`, or null.
export function newestPid(name) {
  let best = null;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/comm`, 'utf8').trim() === name && (best === null || Number(entry) > best)) best = Number(entry);
    } catch { /* gone */ }
  }
  return best;
}

// The summed proportional set size and summed peak resident size of the processes, in KiB.
export function memoryKb(pids) {
  let pss = 0;
  let peak = 0;
  for (const pid of pids) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      peak += Number(/^VmHWM:\s+(\d+)/m.exec(status)[1]);
    } catch { /* gone */ }
  }
  return { pss, peak };
}
