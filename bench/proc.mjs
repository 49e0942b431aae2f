// Figures of running processes read from Linux's /proc, for the benchmarks.
import { closeSync, openSync, readFileSync, readSync, readdirSync } from 'node:fs';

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

// The resident memory of the processes as if nothing else ran on the machine, in KiB: the
// anonymous memory of each process plus every page of mapped files and shared memory counted
// once however many of these processes map it. Unlike PSS it does not move with what other
// programs map of the same libraries. Null when the page frames cannot be read (reading them
// from /proc/PID/pagemap needs CAP_SYS_ADMIN).
export function treeResidentKb(pids) {
  const frames = new Set();
  let anonymous = 0;
  let readable = false;
  const entry = Buffer.alloc(8 * 4096);
  for (const pid of pids) {
    let smaps;
    let fd;
    try {
      smaps = readFileSync(`/proc/${pid}/smaps`, 'utf8');
      fd = openSync(`/proc/${pid}/pagemap`, 'r');
    } catch {
      continue;  // gone
    }
    try {
      let range = null;
      for (const line of smaps.split('\n')) {
        const header = /^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ (\d+)/.exec(line);
        if (header) {
          range = { start: parseInt(header[1], 16), end: parseInt(header[2], 16), inode: header[3] };
          continue;
        }
        if (range === null) continue;
        if (line.startsWith('Anonymous:')) anonymous += Number(line.split(/\s+/)[1]);
        if (!line.startsWith('Rss:') || Number(line.split(/\s+/)[1]) === 0 || range.inode === '0') continue;
        // Mapped file or shared memory: the frames of its resident pages.
        for (let page = range.start / 4096; page < range.end / 4096; page += 4096) {
          const count = Math.min(4096, range.end / 4096 - page);
          const read = readSync(fd, entry, 0, count * 8, page * 8);
          for (let i = 0; i < read / 8; i++) {
            const value = entry.readBigUInt64LE(i * 8);
            // Not resident, or a private copy of the page (counted as anonymous memory above).
            if ((value >> 63n) === 0n || ((value >> 61n) & 1n) === 0n) continue;
            const frame = Number(value & ((1n << 55n) - 1n));
            if (frame !== 0) readable = true;
            frames.add(frame);
          }
        }
      }
    } catch {
      /* gone meanwhile */
    } finally {
      closeSync(fd);
    }
  }
  return readable ? anonymous + frames.size * 4 : null;
}
