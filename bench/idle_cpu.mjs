// CPU of the process tree at rest: the application restarted with a repository open, left alone
// until it settles, then the CPU time (utime + stime from /proc) its processes and their threads
// use over a quiet window, in ms of CPU per second, with the busiest threads named.
//   node bench/idle_cpu.mjs [runs] [seconds]   (needs an X display and build/; run it inside the
//   private session of scripts/session.sh, as bench/idle_cpu.sh does)
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';

import { freshEnv, launch } from '../tests/e2e/app.mjs';
import { git, startMain } from '../tests/e2e/main_window.mjs';
import { descendants } from '../tests/e2e/processes.mjs';
import { scratchDir } from '../tests/e2e/scratch.mjs';
import { sleep, waitFor } from '../tests/e2e/webdriver.mjs';
import { median } from './proc.mjs';

const runs = Number(process.argv[2] ?? 3);
const windowSeconds = Number(process.argv[3] ?? 20);
const settleMs = Number(process.env.IDLE_SETTLE_MS ?? 10000);

// CPU ticks (1/100 s) of every thread of the processes, by "process/thread" name and id.
function threadTicks(pids) {
  const ticks = new Map();
  for (const pid of pids) {
    let comm;
    let tids;
    try {
      comm = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      tids = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;  // gone
    }
    for (const tid of tids) {
      try {
        const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        ticks.set(`${comm} ${pid}/${name} ${tid}`, Number(fields[11]) + Number(fields[12]));
      } catch { /* gone */ }
    }
  }
  return ticks;
}

// The tree's own CPU, reaped children included, in ticks (what a process that ran and ended in
// the window cost is in its parent's cutime + cstime).
function treeTicks(pids) {
  let sum = 0;
  for (const pid of pids) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = fields.slice(fields.lastIndexOf(')') + 2).split(' ');
      sum += Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14]);
    } catch { /* gone */ }
  }
  return sum;
}

// The repository (IDLE_REPO, or one of 300 commits written here), remembered and opened once in
// the view IDLE_VIEW (history by default, or changes), so that every start restores it.
const view = process.env.IDLE_VIEW ?? 'history';
let dir = process.env.IDLE_REPO;
if (!dir) {
  const base = scratchDir('idle-');
  dir = join(base, 'reposo');
  git(base, 'init', '-q', '-b', 'main', dir);
  for (let i = 0; i < 300; i++) {
    writeFileSync(join(dir, `f${i % 13}.txt`), `línea ${i}\n`);
    git(dir, 'add', '-A');
    git(dir, 'commit', '-q', '-m', `Cambio ${i}`);
  }
}
const name = basename(dir);
const env = freshEnv();
// IDLE_REDUCED=1: the desktop's animations off (GTK's setting, which the page reads as reduced motion).
if (process.env.IDLE_REDUCED) {
  env.XDG_CONFIG_HOME = scratchDir('reduced-motion-');
  mkdirSync(join(env.XDG_CONFIG_HOME, 'gtk-3.0'), { recursive: true });
  writeFileSync(join(env.XDG_CONFIG_HOME, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-enable-animations=0\n');
}
const driver = await startMain(env, { extra: { XDG_CONFIG_HOME: env.XDG_CONFIG_HOME } });
try {
  await driver.invoke('remember_repository', { path: dir, name });
  await driver.execute('location.reload()');
  await waitFor('the recent card', () => driver.execute(`return document.querySelectorAll('.recent-card-main').length === 1`), 10000);
  await driver.execute(`document.querySelector('.recent-card-main').click()`);
  await waitFor('the history', () => driver.execute(`return !!document.querySelector('.history-row')`), 120000);
  if (view === 'changes') {
    await driver.execute(`document.querySelector('button[title^="Ver cambios"]').click()`);
    await waitFor('the changes', () => driver.execute(`return !!document.querySelector('[data-list="unstaged"] .file-row')`), 120000);
  }
  await sleep(2000);
} finally {
  await driver.quit();
}

const totals = [];
for (let run = 0; run < runs; run++) {
  const app = launch({ ...env, TARNWICK_STARTUP_TIMING: '1' });
  try {
    await waitFor('the main page ready', () => app.stderrSoFar().includes('tarnwick-timing main ready'), 30000);
    await sleep(settleMs);
    const pids = () => [app.child.pid, ...descendants(app.child.pid)];
    const before = threadTicks(pids());
    const treeBefore = treeTicks(pids());
    const started = Date.now();
    // The tree's CPU second by second, printed with IDLE_TRACE=1 (a burst, or a steady load).
    const trace = [];
    let last = treeBefore;
    for (let second = 0; second < windowSeconds; second++) {
      await sleep(1000);
      const now = treeTicks(pids());
      trace.push((now - last) * 10);
      last = now;
    }
    const seconds = (Date.now() - started) / 1000;
    const after = threadTicks(pids());
    const tree = ((treeTicks(pids()) - treeBefore) * 10) / seconds;
    totals.push(tree);
    const byProcess = new Map();
    const busy = [];
    for (const [key, value] of after) {
      const used = value - (before.get(key) ?? 0);
      const process = key.slice(0, key.indexOf('/'));
      byProcess.set(process, (byProcess.get(process) ?? 0) + used);
      if (used > 0) busy.push([key, used]);
    }
    const perSecond = (t) => ((t * 10) / seconds).toFixed(1);
    console.log(`run ${run + 1}: ${tree.toFixed(1)} ms of CPU per second over ${seconds.toFixed(0)} s (the tree, reaped children included)`);
    console.log(`  by process (its threads alive at the end): ${[...byProcess].map(([p, t]) => `${p} ${perSecond(t)}`).join(', ')}`);
    if (process.env.IDLE_TRACE) console.log(`  ms of CPU in each second: ${trace.join(' ')}`);
    console.log(`  threads that ran: ${busy.sort((a, b) => b[1] - a[1]).slice(0, 12).map(([k, t]) => `${k.slice(k.indexOf('/') + 1)} ${perSecond(t)}`).join(', ')}`);
  } finally {
    app.stop();
    await app.ended;
  }
}
console.log(`at rest: ${median(totals).toFixed(1)} ms of CPU per second (median of ${runs}; all ${totals.map((t) => t.toFixed(1)).join(', ')})`);
