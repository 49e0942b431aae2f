// Opening large repositories, the real application beside other Git programs and the floor:
//   node bench/large_opening.mjs [rounds]     (needs an X display, build/, under dbus-run-session)
// Two fixtures (bench/large_fixtures.mjs): a history of LARGE_COMMITS commits (200,000) shown in
// the history view, and a tree of 50,000 files with 5,000 edited shown in the changes view.
// For each program and fixture, in interleaved rounds: the time from the process's start to the
// list visible, the CPU seconds of its process tree until it rests, and the PSS of the tree at
// rest. Ours is restarted with the repository open (as a returning user finds it); "visible" is
// the first history row / first changes row in the main page (WebDriver), the window itself
// shown after the start-up intro beside it. GUI peers count as visible when a window of theirs is
// mapped (xdotool, as a user sees a window appear); tig runs in a pseudo-terminal (script) and is
// visible when its screen shows the newest commit / the unstaged section. A peer that is not
// installed is left out. The floor is `git log -n 500 --topo-order --all` and `git status` run
// on the same fixture. LARGE_CACHE=FOLDER keeps the fixtures between runs; LARGE_ONLY=ours,tig
// measures only those; LARGE_GIT_LOG=FILE puts a logging `git` first on PATH for our runs.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../tests/e2e/app.mjs';
import { startMain, startSession } from '../tests/e2e/main_window.mjs';
import { descendants, descendantsNamed } from '../tests/e2e/processes.mjs';
import { scratchDir } from '../tests/e2e/scratch.mjs';
import { sleep, waitFor } from '../tests/e2e/webdriver.mjs';
import { changesFixture, historyFixture } from './large_fixtures.mjs';
import { median, memoryKb, processStartEpochMs } from './proc.mjs';

const rounds = Number(process.argv[2] ?? 3);
const commits = Number(process.env.LARGE_COMMITS ?? 200000);
const only = process.env.LARGE_ONLY ? new Set(process.env.LARGE_ONLY.split(',')) : null;
const cache = process.env.LARGE_CACHE ?? scratchDir('large-');
mkdirSync(cache, { recursive: true });
const fixtures = {
  history: historyFixture(cache, commits),
  changes: changesFixture(cache, 50000, 5000),
};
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
  }
  return { cpu: treeCpuMs(pids) / 1000, pss: memoryKb(pids).pss / 1024, idle };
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

async function runOurs(env, kind) {
  // The driver hands its own environment to the application.
  const path = process.env.PATH;
  if (loggedPath) process.env.PATH = loggedPath;
  const driver = await startSession(env).finally(() => (process.env.PATH = path));
  try {
    const [pid] = descendantsNamed(driver.child.pid, 'mosslantern');
    const started = processStartEpochMs(pid);
    await waitFor('the main page', () => driver.switchToTitle('Tarnwick · local-first Git'), 30000, 20);
    await waitFor('the first row', () => driver.execute(firstRow[kind]), 120000, 20);
    const visible = Date.now() - started;
    await waitFor('the main window shown', () => driver.execute(`return document.visibilityState === 'visible'`), 60000, 20);
    const shown = Date.now() - started;
    const atRest = await rest(() => [pid, ...descendants(pid)]);
    if (process.env.LARGE_EVERY_RUN) console.error(`  page at rest: ${await driver.execute(`return document.getElementsByTagName('*').length + ' elements, ' + document.querySelectorAll('[data-path]').length + ' with a path; animations: ' + document.getAnimations().map((a) => (a.animationName ?? a.constructor.name) + ' on ' + (a.effect?.target?.className ?? '')).join(', ') + '; focus: ' + document.activeElement?.tagName + '.' + document.activeElement?.className`)}`);
    return { visible, shown, ...atRest };
  } finally {
    await driver.quit();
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

// The windows shown (viewable) on the display. The bench's display is its own, so a window that
// was not there before the program started is the program's; Tk (gitk) sets no _NET_WM_PID, so
// windows are not told apart by process.
function shownWindows() {
  const out = spawnSync('xdotool', ['search', '--onlyvisible', '--name', ''], { encoding: 'utf8' });
  return new Set(out.stdout.split('\n').filter(Boolean));
}

async function runPeer(peer, kind, dir) {
  const env = { ...process.env, HOME: peerHome, GIT_CONFIG_NOSYSTEM: '1' };
  const args = peer[kind];
  const before = shownWindows();
  const started = Date.now();
  const child = peer.terminal
    ? spawn('script', ['-qfc', `stty rows 50 cols 160; exec ${peer.program} ${args.join(' ')}`, '/dev/null'], { cwd: dir, env, detached: true, stdio: ['pipe', 'pipe', 'ignore'] })
    : spawn(peer.program, args, { cwd: dir, env, detached: true, stdio: 'ignore' });
  let screen = '';
  child.stdout?.on('data', (d) => (screen += d.toString('latin1')));
  const tree = () => [child.pid, ...descendants(child.pid)];
  try {
    const wanted = kind === 'history' ? newest : 'Changes not staged';
    await waitFor(`${peer.name} visible`, () => (peer.terminal ? screen.includes(wanted) : [...shownWindows()].some((w) => !before.has(w))), 120000, 20);
    const visible = Date.now() - started;
    const atRest = await rest(tree);
    return { visible, shown: visible, ...atRest };
  } finally {
    try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ }
    await sleep(300);
  }
}

// --- floor ------------------------------------------------------------------------------------

const floorCommands = { history: 'git log -n 500 --topo-order --all', changes: 'git status' };

function runFloor(kind, dir) {
  const started = process.hrtime.bigint();
  const out = execFileSync('bash', ['-c', `${floorCommands[kind]} >/dev/null; times`], { cwd: dir, encoding: 'utf8' });
  const visible = Number(process.hrtime.bigint() - started) / 1e6;
  const seconds = (text) => { const m = /(\d+)m([\d.]+)s/.exec(text); return Number(m[1]) * 60 + Number(m[2]); };
  const [user, sys] = out.trim().split('\n').at(-1).split(/\s+/);
  return { visible, shown: visible, cpu: seconds(user) + seconds(sys), pss: NaN, idle: NaN };
}

// --- rounds -----------------------------------------------------------------------------------

const kinds = ['history', 'changes'];
const want = (name) => !only || only.has(name);
const oursEnv = {};
if (want('ours')) for (const kind of kinds) oursEnv[kind] = await prepareOurs(fixtures[kind], kind === 'history' ? 'commits' : 'changes');
const results = new Map();
const record = (name, kind, value) => {
  const key = `${name}/${kind}`;
  if (!results.has(key)) results.set(key, []);
  results.get(key).push(value);
  if (process.env.LARGE_EVERY_RUN) console.error(key, JSON.stringify(value));
};
for (let round = 0; round < rounds; round++) {
  for (const kind of kinds) {
    if (want('floor')) record('floor', kind, runFloor(kind, fixtures[kind]));
    if (want('ours')) {
      const profiled = process.env.LARGE_PERF && round === 0 && (process.env.LARGE_PERF_KIND ?? 'changes') === kind;
      record('Tarnwick', kind, await (profiled ? profileOurs(oursEnv[kind], kind, process.env.LARGE_PERF) : runOurs(oursEnv[kind], kind)));
    }
    for (const peer of peers) {
      if (!peer[kind]) continue;
      try {
        record(peer.name, kind, await runPeer(peer, kind, fixtures[kind]));
      } catch (error) {
        console.error(`${peer.name} ${kind}: ${error.message}`);
      }
    }
  }
}

const load = readFileSync('/proc/loadavg', 'utf8').split(' ')[0];
console.log(`${rounds} interleaved rounds; load average ${load}; history of ${commits} commits, changes of 50,000 files with 5,000 edited`);
console.log('program / fixture: visible median (best) · ours: window shown after the start-up intro · CPU s to rest · PSS MB at rest · CPU ms/s at rest');
for (const [key, values] of results) {
  const pick = (field) => values.map((v) => v[field]);
  const fmt = (x, digits = 0) => (Number.isNaN(x) ? '—' : x.toFixed(digits));
  const shown = key.startsWith('Tarnwick') ? ` · shown ${fmt(median(pick('shown')) / 1000, 2)} s` : '';
  console.log(`${key}: ${fmt(median(pick('visible')) / 1000, 2)} s (${fmt(Math.min(...pick('visible')) / 1000, 2)} s)${shown} · ${fmt(median(pick('cpu')), 1)} CPU s · ${fmt(median(pick('pss')))} MB · ${fmt(median(pick('idle')))} ms/s idle`);
}
