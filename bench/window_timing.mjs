// Shared by the benchmarks that time the real window: small statistics, opening the measured
// repository afresh from its recent card, and the CPU time of the web process's threads.
import { readFileSync, readdirSync } from 'node:fs';

import { sleep, waitFor } from '../tests/e2e/webdriver.mjs';

const sorted = (xs) => [...xs].sort((a, b) => a - b);
export const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];
export const quantile = (xs, q) => sorted(xs)[Math.min(xs.length - 1, Math.floor(q * xs.length))];
export const ms = (x) => `${x.toFixed(1)} ms`;

// Frame times while scrolling: median, p95, max and how many went over 50 ms.
export function frameSummary(frames) {
  return `frame time median ${ms(median(frames))}, p95 ${ms(quantile(frames, 0.95))}, max ${ms(Math.max(...frames))}; frames over 50 ms: ${frames.filter((x) => x > 50).length}`;
}

// A fresh page on the start page's one recent card: the open repository is closed first (but
// for the first load), so the page does not restore it by itself.
export async function freshPageOnRecentCard(driver, first) {
  if (!first) {
    await driver.execute(`document.querySelector('.repo-tab-close').click()`);
    await waitFor('the start page', () => driver.execute(`return document.querySelectorAll('.recent-card-main').length === 1`), 20000);
    await sleep(500);
  }
  await driver.execute('window.__stalePage = true; location.reload()');
  await waitFor('the recent card', () => driver.execute(
    `return !window.__stalePage && document.querySelectorAll('.recent-card-main').length === 1`), 20000);
}

// The web process that draws the page of the application started with this data folder: the
// newest WebKitWebProcess whose environment holds it (other applications may run beside).
export function webProcessOf(dataHome) {
  const wanted = `XDG_DATA_HOME=${dataHome}`;
  let best = null;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/comm`, 'utf8').trim() !== 'WebKitWebProces') continue;
      if (!readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0').includes(wanted)) continue;
      if (best === null || Number(entry) > best) best = Number(entry);
    } catch { /* gone */ }
  }
  return best;
}

// CPU time (user and system, in ms) of each thread of a process, summed by thread name.
export function threadCpu(pid) {
  const byName = new Map();
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    try {
      const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cpu = ((Number(fields[11]) + Number(fields[12])) * 1000) / 100;  // USER_HZ
      byName.set(name, (byName.get(name) ?? 0) + cpu);
    } catch { /* gone */ }
  }
  return byName;
}

// The CPU each thread name spent between two readings of `threadCpu`, busiest first.
export function cpuBetween(before, after) {
  return [...after].map(([name, cpu]) => [name, cpu - (before.get(name) ?? 0)]).filter(([, cpu]) => cpu > 0).sort((a, b) => b[1] - a[1]);
}

// CPU of the web process per frame, the threads of one kind (llvmpipe-0, llvmpipe-1, …) together.
export function cpuPerFrame(cpu, count) {
  const kinds = new Map();
  for (const [name, ms] of cpu) kinds.set(name.replace(/-?\d+$/, ''), (kinds.get(name.replace(/-?\d+$/, '')) ?? 0) + ms);
  const total = [...kinds.values()].reduce((sum, ms) => sum + ms, 0);
  const threads = [...kinds].sort((a, b) => b[1] - a[1]).slice(0, 6).map(([name, ms]) => `${name} ${(ms / count).toFixed(1)}`).join(', ');
  return `${(total / count).toFixed(1)} ms per frame (by thread: ${threads})`;
}
