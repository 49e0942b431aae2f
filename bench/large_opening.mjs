// Opening large repositories, the real application beside other Git programs and the floor:
//   node bench/large_opening.mjs [rounds]     (needs an X display, build/, under dbus-run-session)
// Two fixtures (bench/large_fixtures.mjs): a history of LARGE_COMMITS commits (200,000) shown in
// the history view, and a tree of 50,000 files with 5,000 edited shown in the changes view;
// A third, the same history with LARGE_MERGES (20) merges among its newest 500 commits.
// For each program and fixture, in interleaved rounds: the time from the process's start to the
// list on the screen, the CPU seconds of its process tree until it rests, its PSS at rest and
// its CPU load at rest. "On the screen" is judged alike for every graphical program, ours
// included, from captures of the whole display every 30 ms (bench/screen_rows.mjs): the first
// capture in which a window shows a list's rows (eight rows of text or more at one even pitch).
// tig runs in a pseudo-terminal (script), with no window: it counts when its screen holds the
// newest commit / the unstaged section. Ours is restarted with the repository open (as a
// returning user finds it), after its start-up intro; with LARGE_REDUCED=1 it also runs with the
// desktop's animations off (reduced motion: the shortest intro). Every program runs pinned to
// the cores LARGE_CORES (2,3), the screen watcher to LARGE_WATCH_CORES (6,7).
// A peer that is not installed is left out. The floor is `git log -n 500 --topo-order --all` and
// `git status` run on the same fixture. Ours also reports, apart, the figure this bench gave
// before: "in page", the first row in the main page as WebDriver finds it, while the main window
// may still be hidden (it is not what the user sees). LARGE_CACHE=FOLDER keeps the fixtures
// between runs; LARGE_KINDS=history,merges picks fixtures; LARGE_ONLY=ours,tig measures only those; LARGE_GIT_LOG=FILE puts a logging `git`
// first on PATH for our runs; LARGE_FRAMES=FOLDER keeps each run's first capture with the list.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { scratchDir } from '../tests/e2e/scratch.mjs';
import { changesFixture, historyFixture } from './large_fixtures.mjs';
import { median, memoryKb, processStartEpochMs } from './proc.mjs';

const cores = process.env.LARGE_CORES ?? '2,3';
const watchCores = process.env.LARGE_WATCH_CORES ?? '6,7';
const frames = process.env.LARGE_FRAMES ?? null;
if (frames) mkdirSync(frames, { recursive: true });
// Every graphical program's figure comes from the screen captures: without xwd there would be none.
if (spawnSync('sh', ['-c', 'command -v xwd']).status !== 0) {
  console.error('bench/large_opening: xwd is missing (apt-get install -y x11-apps)');
  process.exit(1);
}

// Ours starts through a stand-in for its executable that pins it to the programs' cores; the
// test modules read the build folder when they load, so it is set before.
const realBuild = resolve(process.env.TARNWICK_BUILD_DIR || fileURLToPath(new URL('../build', import.meta.url)));
const pinnedBuild = scratchDir('pinned-build-');
writeFileSync(join(pinnedBuild, 'mosslantern'), `#!/bin/sh\nexec taskset -c ${cores} ${join(realBuild, 'mosslantern')} "$@"\n`);
chmodSync(join(pinnedBuild, 'mosslantern'), 0o755);
process.env.TARNWICK_BUILD_DIR = pinnedBuild;
const { freshEnv } = await import('../tests/e2e/app.mjs');
const { startMain, startSession } = await import('../tests/e2e/main_window.mjs');
const { descendants, descendantsNamed } = await import('../tests/e2e/processes.mjs');
const { sleep, waitFor } = await import('../tests/e2e/webdriver.mjs');

// Starts the screen watcher; `seen` answers the epoch ms of the first capture with a list.
function watchScreen(name) {
  const args = ['-c', watchCores, process.execPath, fileURLToPath(new URL('./screen_rows.mjs', import.meta.url)), '8'];
  if (frames) args.push(join(frames, `${name}-${Date.now()}.xwd`));
  const child = spawn('taskset', args, { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  const seen = new Promise((resolvePromise, reject) => {
    child.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolvePromise(JSON.parse(out).at);
    });
    child.on('exit', () => reject(new Error('the screen watcher ended without a list on the screen')));
  });
  seen.catch(() => {});
  return { seen, stop: () => child.kill('SIGKILL') };
}

// The first capture with a list, at most `ms` from now.
function listOnScreen(watch, ms = 120000) {
  return Promise.race([watch.seen, sleep(ms).then(() => { throw new Error('no list on the screen'); })]);
}

const rounds = Number(process.argv[2] ?? 3);
const commits = Number(process.env.LARGE_COMMITS ?? 200000);
const only = process.env.LARGE_ONLY ? new Set(process.env.LARGE_ONLY.split(',')) : null;
const cache = process.env.LARGE_CACHE ?? scratchDir('large-');
mkdirSync(cache, { recursive: true });
const kinds = (process.env.LARGE_KINDS ?? 'history,merges,changes').split(',');
const makers = {
  history: () => historyFixture(cache, commits),
  merges: () => historyFixture(cache, commits, Number(process.env.LARGE_MERGES ?? 20)),
  changes: () => changesFixture(cache, 50000, 5000),
};
const fixtures = Object.fromEntries(kinds.map((kind) => [kind, makers[kind]()]));
const newest = `Cambio ${commits}`;

// CPU (ms) of a process tree: every live process's own time and the time of the children each
// has reaped (Git runs, ended helpers).
function treeCpuMs(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14]);
    } catch { /* gone */ }
  }
  return ticks * 10;
}

// A process's own CPU by thread (the busiest first, threads of one name summed) and that of
// the children it reaped (its Git runs): "name: thread s, ..., reaped s".
function threadCpu(pid) {
  const fields = (path) => { const stat = readFileSync(path, 'utf8'); return stat.slice(stat.lastIndexOf(')') + 2).split(' '); };
  try {
    const byName = new Map();
    for (const tid of readdirSync(`/proc/${pid}/task`)) {
      try {
        const name = readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim();
        const f = fields(`/proc/${pid}/task/${tid}/stat`);
        byName.set(name, (byName.get(name) ?? 0) + (Number(f[11]) + Number(f[12])) * 10);
      } catch { /* gone */ }
    }
    const f = fields(`/proc/${pid}/stat`);
    const threads = [...byName].filter(([, ms]) => ms >= 100).sort((a, b) => b[1] - a[1]).map(([name, ms]) => `${name} ${(ms / 1000).toFixed(1)}`);
    const reaped = (Number(f[13]) + Number(f[14])) * 10;
    return `${readFileSync(`/proc/${pid}/comm`, 'utf8').trim()}: ${threads.join(', ')}${reaped >= 100 ? `, reaped ${(reaped / 1000).toFixed(1)}` : ''}`;
  } catch {
    return '';
  }
}

// Waits until the tree rests: under 100 ms of CPU over the last 2 s, or a steady idle load under
// a quarter of a core (an ambient animation that never ends, such as our mascot's in the changes
// view: the last two 2-second windows within 60 ms of each other); at most 90 s. Answers its
// CPU seconds, its PSS in MB and its idle CPU load at rest (ms per s).
async function rest(treeOf) {
  const samples = [];
  const deadline = Date.now() + 90000;
  const over = (ms) => {
    const now = samples.at(-1);
    const then = samples.find((s) => s.at >= now.at - ms);
    return then && then !== samples[0] && now.at - then.at >= ms - 300 ? now.cpu - then.cpu : null;
  };
  for (;;) {
    const pids = treeOf();
    samples.push({ at: Date.now(), cpu: treeCpuMs(pids) });
    const last = over(2000);
    const before = samples.length > 16 ? samples.at(-9).cpu - samples.find((s) => s.at >= samples.at(-9).at - 2000).cpu : null;
    if (last !== null && (last < 100 || (last < 500 && before !== null && Math.abs(last - before) <= 60))) break;
    if (Date.now() > deadline) break;
    await sleep(250);
  }
  const idle = (over(2000) ?? 0) / 2;
  const pids = treeOf();
  if (process.env.LARGE_EVERY_RUN) {
    const byName = pids.map((pid) => { try { return `${readFileSync(`/proc/${pid}/comm`, 'utf8').trim()} ${(treeCpuMs([pid]) / 1000).toFixed(1)}`; } catch { return ''; } });
    console.error(`  CPU s by process: ${byName.join(', ')}; CPU ms per 250 ms while waiting: ${samples.slice(1).map((x, i) => x.cpu - samples[i].cpu).join(' ')}`);
    console.error(`  CPU s by thread: ${pids.map(threadCpu).filter(Boolean).join('; ')}`);
  }
  return { cpu: treeCpuMs(pids) / 1000, pss: memoryKb(pids).pss / 1024, idle };
}

// A configuration folder whose GTK settings turn the desktop's animations off.
function reducedMotionConfig() {
  const dir = scratchDir('reduced-motion-');
  mkdirSync(join(dir, 'gtk-3.0'), { recursive: true });
  writeFileSync(join(dir, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-enable-animations=0\n');
  return dir;
}

// A `git` that logs each run's start, duration and arguments, first on PATH.
function loggingGit(logFile) {
  const bin = scratchDir('gitlog-');
  writeFileSync(join(bin, 'git'), `#!/bin/sh
start=$(date +%s.%N)
/usr/bin/git "$@"
rc=$?
printf '%s %s %s\\n' "$start" "$(date +%s.%N)" "$*" >>"${logFile}"
exit $rc
`);
  chmodSync(join(bin, 'git'), 0o755);
  return `${bin}:${process.env.PATH}`;
}

// --- ours -------------------------------------------------------------------------------------

const firstRow = {
  history: `return !!document.querySelector('.history-row')`,
  changes: `return !!document.querySelector('[data-list="unstaged"] .file-row')`,
};

// The detail panel shows a commit that is the selected row.
const headDetail = `const id = document.querySelector('.commit-detail .commit-detail-id')?.textContent ?? '';
  const row = document.querySelector('.history-row.is-selected');
  return id !== '' && !!row && row.textContent.includes(id.replace('COMMIT: ', ''))`;

// A data folder in which the repository is open in `view` ("commits" or "changes"), so a start
// restores it.
async function prepareOurs(dir, view) {
  const env = freshEnv();
  const driver = await startMain(env);
  try {
    const name = dir.split('/').at(-1);
    await driver.invoke('remember_repository', { path: dir, name });
    // Opened from its recent card and put in the view, as a user does; the page keeps it open.
    await driver.execute('window.__stalePage = true; location.reload()');
    await waitFor('the recent card', () => driver.execute(`return !window.__stalePage && document.querySelectorAll('.recent-card-main').length === 1`), 20000);
    await driver.execute(`document.querySelector('.recent-card-main').click()`);
    await waitFor('the history', () => driver.execute(firstRow.history), 120000);
    if (view === 'changes') {
      await driver.execute(`document.querySelector('button[title^="Ver cambios"]').click()`);
      await waitFor('the changes', () => driver.execute(firstRow.changes), 120000);
    }
    await sleep(2000);
  } finally {
    await driver.quit();
  }
  return env;
}


const loggedPath = process.env.LARGE_GIT_LOG ? loggingGit(process.env.LARGE_GIT_LOG) : null;

// Starts a driver session with what the run needs beyond the data and home folders: the logging
// `git`, the configuration folder of the reduced motion, the shell's timing marks.
const startOurs = (env) =>
  startSession(env, {
    PATH: loggedPath ?? process.env.PATH,
    XDG_CONFIG_HOME: env.XDG_CONFIG_HOME,
    TARNWICK_STARTUP_TIMING: process.env.LARGE_EVERY_RUN ? '1' : undefined,
  });

async function runOurs(env, kind) {
  const watch = watchScreen(`ours-${kind}`);
  try {
    const driver = await startOurs(env);
    try {
      const [pid] = descendantsNamed(driver.child.pid, 'mosslantern');
      const started = processStartEpochMs(pid);
      await waitFor('the main page', () => driver.switchToTitle('Tarnwick · local-first Git'), 30000, 20);
      await waitFor('the first row', () => driver.execute(firstRow[kind]), 120000, 20);
      const inPage = Date.now() - started;
      // What the screen shows when the first row is in the page.
      if (frames) writeFileSync(join(frames, `ours-${kind}-in-page-${Date.now()}.xwd`), spawnSync('xwd', ['-root', '-silent'], { maxBuffer: 64 << 20 }).stdout);
      // In the history, the head's detail beside the rows (the selection of the opening).
      const detail = kind === 'history' ? (await waitFor('the head commit detail', () => driver.execute(headDetail), 120000, 20), Date.now() - started) : NaN;
      const visible = (await listOnScreen(watch)) - started;
      const atRest = await rest(() => [pid, ...descendants(pid)]);
      if (process.env.LARGE_EVERY_RUN) {
        // The page's marks (each one's last), in ms from the process start.
        const marks = await driver.execute(`return [Date.now() - performance.now(), ...performance.getEntriesByType('mark').map((m) => [m.name, m.startTime])]`);
        const origin = marks.shift() - started;
        console.error(`  started at ${started / 1000} s; page marks (ms from start): ${marks.map(([name, at]) => `${name} ${Math.round(origin + at)}`).join(', ')}`);
      }
      if (process.env.LARGE_EVERY_RUN) {
        // The shell's start-up marks (TARNWICK_STARTUP_TIMING), in ms from the process start.
        const shell = [...driver.errorOutput().matchAll(/^tarnwick-timing (\S+) (\S+) ([\d.]+)$/gm)].map(([, label, event, at]) => `${label} ${event} ${Math.round(Number(at) - started)}`);
        console.error(`  shell marks (ms from start): ${shell.join(', ')}`);
      }
      if (process.env.LARGE_EVERY_RUN) console.error(`  page at rest: ${await driver.execute(`return document.getElementsByTagName('*').length + ' elements, ' + document.querySelectorAll('[data-path]').length + ' with a path; animations: ' + document.getAnimations().filter((a) => a.playState === 'running').map((a) => (a.animationName ?? a.constructor.name) + ' on ' + (a.effect?.target?.className?.baseVal ?? a.effect?.target?.className ?? '')).join(', ') + '; focus: ' + document.activeElement?.tagName + '.' + document.activeElement?.className`)}`);
      return { visible, inPage, detail, ...atRest };
    } finally {
      await driver.quit();
    }
  } finally {
    watch.stop();
  }
}

// One start of ours under `perf record` of the whole machine (LARGE_PERF=FILE, its kind as
// LARGE_PERF_KIND): read it with `perf report -i FILE --comm mosslantern` (or WebKitWebProces).
async function profileOurs(env, kind, file) {
  const perf = spawn('perf', ['record', '-a', '-g', '-F', '199', '-o', file], { stdio: 'ignore' });
  try {
    return await runOurs(env, kind);
  } finally {
    perf.kill('SIGINT');
    await new Promise((r) => perf.on('exit', r));
  }
}

// --- peers ------------------------------------------------------------------------------------

const installed = (program) => spawnSync('sh', ['-c', `command -v ${program}`]).status === 0;
const peerHome = scratchDir('peer-home-');

// The programs beside ours; `history`/`changes` are the arguments that show each fixture's list.
const peers = [
  { name: 'gitk', program: 'gitk', history: ['--all'], changes: null },
  { name: 'tig', program: 'tig', terminal: true, history: ['--all'], changes: ['status'] },
  { name: 'gitg', program: 'gitg', history: [], changes: ['--commit'] },
  { name: 'qgit', program: 'qgit', history: ['--all'], changes: [] },
  { name: 'git-cola', program: 'git-cola', history: ['dag', '--all', '-c', '500'], changes: [] },
].filter((peer) => installed(peer.program) && (!only || only.has(peer.name)));

async function runPeer(peer, kind, dir) {
  const env = { ...process.env, HOME: peerHome, GIT_CONFIG_NOSYSTEM: '1' };
  const args = peer[kind];
  const watch = peer.terminal ? null : watchScreen(`${peer.name}-${kind}`);
  const started = Date.now();
  const child = peer.terminal
    ? spawn('taskset', ['-c', cores, 'script', '-qfc', `stty rows 50 cols 160; exec ${peer.program} ${args.join(' ')}`, '/dev/null'], { cwd: dir, env, detached: true, stdio: ['pipe', 'pipe', 'ignore'] })
    : spawn('taskset', ['-c', cores, peer.program, ...args], { cwd: dir, env, detached: true, stdio: 'ignore' });
  let screen = '';
  child.stdout?.on('data', (d) => (screen += d.toString('latin1')));
  const tree = () => [child.pid, ...descendants(child.pid)];
  try {
    const wanted = kind === 'history' ? newest : 'Changes not staged';
    const visible = peer.terminal
      ? (await waitFor(`${peer.name} visible`, () => screen.includes(wanted), 120000, 20), Date.now() - started)
      : (await listOnScreen(watch)) - started;
    const atRest = await rest(tree);
    return { visible, ...atRest };
  } finally {
    watch?.stop();
    try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ }
    await sleep(300);
  }
}

// --- floor ------------------------------------------------------------------------------------

const floorCommands = { history: 'git log -n 500 --topo-order --all', changes: 'git status' };

function runFloor(kind, dir) {
  const started = process.hrtime.bigint();
  const out = execFileSync('taskset', ['-c', cores, 'bash', '-c', `${floorCommands[kind]} >/dev/null; times`], { cwd: dir, encoding: 'utf8' });
  const visible = Number(process.hrtime.bigint() - started) / 1e6;
  const seconds = (text) => { const m = /(\d+)m([\d.]+)s/.exec(text); return Number(m[1]) * 60 + Number(m[2]); };
  const [user, sys] = out.trim().split('\n').at(-1).split(/\s+/);
  return { visible, cpu: seconds(user) + seconds(sys), pss: NaN, idle: NaN };
}

// --- rounds -----------------------------------------------------------------------------------

// The view and the peers' arguments of each fixture.
const listOf = (kind) => (kind === 'changes' ? 'changes' : 'history');
const want = (name) => !only || only.has(name);
const oursEnv = {};
const reducedMotion = process.env.LARGE_REDUCED === '1';
if (want('ours'))
  for (const kind of kinds) {
    oursEnv[kind] = await prepareOurs(fixtures[kind], listOf(kind) === 'history' ? 'commits' : 'changes');
    // The desktop's animations off, as GTK reads them (the page then prefers reduced motion).
    if (reducedMotion) oursEnv[`${kind}-reduced`] = { ...oursEnv[kind], XDG_CONFIG_HOME: reducedMotionConfig() };
  }
const results = new Map();
const record = (name, kind, value) => {
  const key = `${name}/${kind}`;
  if (!results.has(key)) results.set(key, []);
  results.get(key).push(value);
  if (process.env.LARGE_EVERY_RUN) console.error(key, JSON.stringify(value));
};
for (let round = 0; round < rounds; round++) {
  for (const kind of kinds) {
    const list = listOf(kind);
    if (want('floor')) record('floor', kind, runFloor(list, fixtures[kind]));
    if (want('ours')) {
      const profiled = process.env.LARGE_PERF && round === 0 && (process.env.LARGE_PERF_KIND ?? 'changes') === kind;
      try {
        record('Tarnwick', kind, await (profiled ? profileOurs(oursEnv[kind], list, process.env.LARGE_PERF) : runOurs(oursEnv[kind], list)));
        if (reducedMotion) record('Tarnwick (reduced motion)', kind, await runOurs(oursEnv[`${kind}-reduced`], list));
      } catch (error) {
        console.error(`Tarnwick ${kind}: ${error.message}`);
      }
    }
    for (const peer of peers) {
      if (!peer[list]) continue;
      try {
        record(peer.name, kind, await runPeer(peer, list, fixtures[kind]));
      } catch (error) {
        console.error(`${peer.name} ${kind}: ${error.message}`);
      }
    }
  }
}

const load = readFileSync('/proc/loadavg', 'utf8').split(' ')[0];
console.log(`${rounds} interleaved rounds on cores ${cores}; load average ${load}; history of ${commits} commits (and with merges), changes of 50,000 files with 5,000 edited`);
console.log('program / fixture: list on the screen, median (best) · CPU s to rest · PSS MB at rest · CPU ms/s at rest · ours: first row in the page (window maybe hidden)');
for (const [key, values] of results) {
  const pick = (field) => values.map((v) => v[field]);
  const fmt = (x, digits = 0) => (Number.isNaN(x) ? '—' : x.toFixed(digits));
  const detail = key.startsWith('Tarnwick') && !Number.isNaN(median(pick('detail'))) ? ` · head's detail in page ${fmt(median(pick('detail')) / 1000, 2)} s` : '';
  const inPage = key.startsWith('Tarnwick') ? ` · in page ${fmt(median(pick('inPage')) / 1000, 2)} s${detail}` : '';
  console.log(`${key}: ${fmt(median(pick('visible')) / 1000, 2)} s (${fmt(Math.min(...pick('visible')) / 1000, 2)} s) · ${fmt(median(pick('cpu')), 1)} CPU s · ${fmt(median(pick('pss')))} MB · ${fmt(median(pick('idle')))} ms/s idle${inPage}`);
}
