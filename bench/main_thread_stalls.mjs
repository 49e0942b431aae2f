// How long the window's main thread stops answering while large repository commands run:
//   node bench/main_thread_stalls.mjs [runs]     (needs an X display and build/)
// The page calls a command that answers on the main thread itself (oauth_broker_configured),
// one call after the other, while it waits for a branch checkout of 30,000 changed files, a
// worktree created with as many, and a watcher started on a work tree of 40,200 folders (then
// stopped). The longest of those round trips is the longest main-thread stall the command
// caused; the longest gap between animation frames is printed beside it. Each figure is the
// median and the maximum over the runs, after the same loop with nothing else running (what a
// round trip costs on this machine). Goal: no stall over 50 ms caused by our code.
// TARNWICK_BUILD_DIR=other/build measures another build of the tree.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../tests/e2e/app.mjs';
import { git, startMain } from '../tests/e2e/main_window.mjs';
import { scratchDir } from '../tests/e2e/scratch.mjs';
import { median, ms } from './window_timing.mjs';

const runs = Number(process.argv[2] ?? 5);
const FILES = 30000;
const FOLDERS = 200;  // the watcher's tree: FOLDERS top folders of FOLDERS each

// Branches "main" and "otra" whose 30,000 files in 300 folders all differ, written by one
// `git fast-import`, with "main" checked out.
function checkoutRepository() {
  const repo = join(scratchDir('stalls-'), 'checkout');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  const parts = [];
  const commit = (branch, mark, text) => {
    parts.push(`commit refs/heads/${branch}\nmark :${mark}\ncommitter Bench <bench@example.com> 1600000000 +0000\ndata 5\nfiles\n`);
    for (let f = 0; f < FILES; f++) parts.push(`M 100644 inline src/dir${f % 300}/file${f}.txt\ndata ${text.length + 1}\n${text}\n\n`);
  };
  commit('main', 1, 'principal');
  commit('otra', 2, 'cambiado');
  execFileSync('git', ['fast-import', '--quiet'], { cwd: repo, input: parts.join(''), maxBuffer: 1 << 30 });
  git(repo, 'checkout', '-q', 'main');
  return repo;
}

// A repository whose work tree holds 200 folders of 200 folders each.
function wideRepository() {
  const repo = join(scratchDir('stalls-'), 'wide');
  for (let i = 0; i < FOLDERS; i++) for (let j = 0; j < FOLDERS; j++) mkdirSync(join(repo, `a${i}`, `b${j}`), { recursive: true });
  git(repo, 'init', '-q', '-b', 'main');
  return repo;
}

// Calls `name` while the page pings the main thread; the ping loop also runs alone when
// `name` is null, for as long as `idleMs`.
const STALLS = `const done = arguments[arguments.length - 1];
  const [name, args, idleMs] = arguments;
  const t = window.__TARNWICK__;
  let running = true;
  let worst = 0;
  let pings = 0;
  let frameWorst = 0;
  let last = null;
  const frame = (now) => {
    if (last !== null) frameWorst = Math.max(frameWorst, now - last);
    last = now;
    if (running) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const pinging = (async () => {
    while (running) {
      const start = performance.now();
      await t.invoke('oauth_broker_configured', {});
      worst = Math.max(worst, performance.now() - start);
      pings++;
    }
  })();
  const start = performance.now();
  const work = name === null ? new Promise((r) => setTimeout(() => r({}), idleMs))
    : t.invoke(name, args).then(() => ({}), (error) => ({ error: error.message ?? String(error) }));
  work.then((outcome) => {
    const took = performance.now() - start;
    running = false;
    pinging.then(() => done({ ...outcome, took, worst, pings, frameWorst }));
  });`;

async function measure(driver, name, args, idleMs = 0) {
  const result = await driver.executeAsync(STALLS, [name, args, idleMs]);
  if (result.error) throw new Error(`${name}: ${result.error}`);
  return result;
}

function report(label, samples) {
  const pick = (key) => samples.map((s) => s[key]);
  const line = (key) => `median ${ms(median(pick(key)))}, max ${ms(Math.max(...pick(key)))}`;
  console.log(`${label.padEnd(34)} stall ${line('worst')}; frame gap ${line('frameWorst')}; command ${ms(median(pick('took')))}`);
}

const checkout = checkoutRepository();
const wide = wideRepository();
const worktrees = scratchDir('stalls-worktrees-');
const driver = await startMain(freshEnv());
try {
  // A build that runs these commands on the main thread answers the page's script late.
  await driver.request('POST', driver.s('/timeouts'), { script: 600000 });
  const idle = [];
  const checkouts = [];
  const created = [];
  const watched = [];
  const stopped = [];
  for (let run = 0; run < runs; run++) {
    idle.push(await measure(driver, null, null, 1000));
    checkouts.push(await measure(driver, 'checkout_branch', { repoPath: checkout, name: 'otra' }));
    checkouts.push(await measure(driver, 'checkout_branch', { repoPath: checkout, name: 'main' }));
    const path = join(worktrees, `arbol-${run}`);
    created.push(await measure(driver, 'create_worktree',
      { repoPath: checkout, path, branch: `arbol-${run}`, startPoint: 'otra', createBranch: true }));
    git(checkout, 'worktree', 'remove', '--force', path);
    watched.push(await measure(driver, 'start_repository_watcher', { repoPath: wide }));
    stopped.push(await measure(driver, 'stop_repository_watcher', { repoPath: wide }));
  }
  console.log(`${runs} runs; ${FILES} files per checkout and worktree, ${FOLDERS * FOLDERS + FOLDERS} folders watched`);
  report('nothing else (1 s)', idle);
  report('checkout_branch', checkouts);
  report('create_worktree', created);
  report('start_repository_watcher', watched);
  report('stop_repository_watcher', stopped);
} finally {
  await driver.quit();
}
process.exit(0);
