// CPU of the process tree at rest: the application restarted with a repository open, left alone
// until it settles, then the CPU time its processes and their threads use over a quiet window
// (each thread's schedstat, and what children reaped meanwhile cost), in ms of CPU per second,
// with the busiest threads named. IDLE_PEER measures another program the same way beside it.
//   node bench/idle_cpu.mjs [runs] [seconds]   (needs an X display and build/; run it inside the
//   private session of scripts/session.sh, as bench/idle_cpu.sh does)
import { spawn, spawnSync } from 'node:child_process';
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
// The start's own work ends about 20 s after the page is ready (the automatic update check 8 s
// after the page starts, the collections that follow it and the opening's animations): the window
// starts after it.
const settleMs = Number(process.env.IDLE_SETTLE_MS ?? 30000);

// The CPU time, in ns, every thread of the processes has run (the kernel's schedstat, exact
// where /proc's ticks of 10 ms are sampled), by "process pid/thread tid" name.
function threadNs(pids) {
  const times = new Map();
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
        const name = readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim();
        const ran = Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
        times.set(`${comm} ${pid}/${name} ${tid}`, ran);
      } catch { /* gone */ }
    }
  }
  return times;
}

// What the processes' children that ended and were reaped cost, in ms (cutime + cstime, in ticks).
function reapedMs(pids) {
  let sum = 0;
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      sum += Number(fields[13]) + Number(fields[14]);
    } catch { /* gone */ }
  }
  return sum * 10;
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

// The CPU the process tree `pids()` uses over the quiet window, printed under `label`, in ms of
// CPU per second (the tree, reaped children included).
async function measure(label, pids) {
  // Every thread seen in the window, by its time at the start (0 for one started later) and its
  // last reading: read each second, a thread that ends loses at most its last second.
  const first = threadNs(pids());
  const last = new Map(first);
  const reapedBefore = reapedMs(pids());
  const started = Date.now();
  // The tree's CPU second by second, printed with IDLE_TRACE=1 (a burst, or a steady load).
  const trace = [];
  let before = 0;
  for (let second = 0; second < windowSeconds; second++) {
    await sleep(1000);
    const burst = [];
    for (const [key, ran] of threadNs(pids())) {
      if (ran - (last.get(key) ?? 0) >= 1e6) burst.push(`${key.slice(key.indexOf('/') + 1)} ${Math.round((ran - (last.get(key) ?? 0)) / 1e6)}`);
      last.set(key, ran);
    }
    if (process.env.IDLE_TRACE && burst.length > 0) console.log(`  second ${second + 1}: ${burst.join(', ')}`);
    const sum = [...last].reduce((total, [key, ran]) => total + ran - (first.get(key) ?? 0), 0);
    trace.push(Math.round((sum - before) / 1e6));
    before = sum;
  }
  const seconds = (Date.now() - started) / 1000;
  const perSecond = (ns) => ns / 1e6 / seconds;
  const byProcess = new Map();
  const busy = [];
  for (const [key, ran] of last) {
    const used = ran - (first.get(key) ?? 0);
    const process = key.slice(0, key.indexOf('/'));
    byProcess.set(process, (byProcess.get(process) ?? 0) + used);
    if (used > 0) busy.push([key, used]);
  }
  const reaped = reapedMs(pids()) - reapedBefore;
  const tree = perSecond(before) + reaped / seconds;
  console.log(`${label}: ${tree.toFixed(2)} ms of CPU per second over ${seconds.toFixed(0)} s (every thread of the tree, and ${reaped} ms of children reaped)`);
  console.log(`  by process: ${[...byProcess].map(([p, t]) => `${p} ${perSecond(t).toFixed(2)}`).join(', ')}`);
  if (process.env.IDLE_TRACE) console.log(`  ms of CPU in each second: ${trace.join(' ')}`);
  console.log(`  threads that ran: ${busy.sort((x, y) => y[1] - x[1]).slice(0, 12).map(([k, t]) => `${k.slice(k.indexOf('/') + 1)} ${perSecond(t).toFixed(2)}`).join(', ')}`);
  return tree;
}

async function measureOurs(run) {
  const app = launch({ ...env, TARNWICK_STARTUP_TIMING: '1' });
  try {
    await waitFor('the main page ready', () => app.stderrSoFar().includes('tarnwick-timing main ready'), 30000);
    await sleep(settleMs);
    return await measure(`run ${run + 1}`, () => [app.child.pid, ...descendants(app.child.pid)]);
  } finally {
    app.stop();
    await app.ended;
  }
}

// IDLE_PEER=PROGRAM (gitg, gitk, qgit, git-cola): that program on the same repository, started
// after each of our runs in the same display, measured the same way once it has shown its
// window (it has no ready call) and the same settling time has passed.
const peer = process.env.IDLE_PEER;
const peerHome = peer ? scratchDir('peer-home-') : null;

// Whether a named top-level window of the display belongs to `pid` (GTK and Qt set _NET_WM_PID).
function windowShown(pid) {
  const listing = spawnSync('xwininfo', ['-root', '-children'], { encoding: 'utf8' }).stdout ?? '';
  return listing.split('\n').filter((line) => /^\s+0x[0-9a-f]+ "/.test(line)).some((line) => {
    const id = line.trim().split(' ')[0];
    const out = spawnSync('xprop', ['-id', id, '_NET_WM_PID'], { encoding: 'utf8' }).stdout ?? '';
    return Number(/= (\d+)/.exec(out)?.[1]) === pid;
  });
}

async function measurePeer(run) {
  const child = spawn(peer, [], { cwd: dir, env: { ...process.env, HOME: peerHome, GIT_CONFIG_NOSYSTEM: '1' }, detached: true, stdio: 'ignore' });
  const pids = () => [child.pid, ...descendants(child.pid)];
  try {
    await waitFor(`${peer}'s window`, () => windowShown(child.pid), 60000, 200);
    await sleep(settleMs);
    return await measure(`${peer} run ${run + 1}`, pids);
  } finally {
    try { process.kill(-child.pid, 'SIGTERM'); } catch { /* gone */ }
    await waitFor(`${peer} ended`, () => { try { process.kill(child.pid, 0); return false; } catch { return true; } }, 10000, 100)
      .catch(() => { try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ } });
  }
}

const totals = [];
const peerTotals = [];
for (let run = 0; run < runs; run++) {
  totals.push(await measureOurs(run));
  if (peer) peerTotals.push(await measurePeer(run));
}
const summary = (xs) => `${median(xs).toFixed(2)} ms of CPU per second (median of ${xs.length}; all ${xs.map((t) => t.toFixed(2)).join(', ')})`;
console.log(`at rest: ${summary(totals)}`);
if (peer) console.log(`${peer} at rest: ${summary(peerTotals)}`);
