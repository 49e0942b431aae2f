// Memory of the process tree at rest (driven by bench/memory.sh): the summed PSS
// (smaps_rollup) of the application and all its descendants, a fresh application and one
// restarted with two repositories open, each measured once the window has settled.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv, launch } from '../tests/e2e/app.mjs';
import { git, pressKey, startMain, tabs, typeInPalette } from '../tests/e2e/main_window.mjs';
import { descendants } from '../tests/e2e/processes.mjs';
import { scratchDir } from '../tests/e2e/scratch.mjs';
import { sleep, waitFor } from '../tests/e2e/webdriver.mjs';
import { median, memoryKb } from './proc.mjs';

const runs = Number(process.argv[2] ?? 3);
const commits = Number(process.env.MEMORY_COMMITS ?? 2000);
const files = Number(process.env.MEMORY_FILES ?? 2000);
const settleMs = 10000;

// A repository of `commits` commits over `files` files, written by fast-import, checked out.
function makeRepository(dir) {
  git(scratchDir('init-'), 'init', '-q', '-b', 'main', dir);
  const lines = [];
  for (let i = 0; i < commits; i++) {
    lines.push('commit refs/heads/main', `committer Bench <bench@example.com> ${1700000000 + i} +0000`, `data <<END\nCambio ${i}\nEND`);
    const touched = i === 0 ? files : 3;
    for (let f = 0; f < touched; f++) {
      const n = i === 0 ? f : (i * 7 + f * 131) % files;
      lines.push(`M 100644 inline d${n % 100}/f${n}.txt`, `data <<END\nlínea ${i} ${n}\nEND`);
    }
  }
  execFileSync('git', ['-C', dir, 'fast-import', '--quiet'], { input: lines.join('\n') + '\n', maxBuffer: 1 << 30 });
  git(dir, 'checkout', '-q', '-f', 'main');
}

// The private (unshared) memory of the processes in MB: unlike PSS it does not change with
// what other programs on the machine map of the same libraries.
function privateMb(pids) {
  let kb = 0;
  for (const pid of pids) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      for (const field of ['Private_Clean', 'Private_Dirty']) kb += Number(new RegExp(`^${field}:\\s+(\\d+)`, 'm').exec(rollup)[1]);
    } catch { /* gone */ }
  }
  return kb / 1024;
}

// The PSS of each process of the tree by process name, in MB, largest first.
function byName(pids) {
  const sums = new Map();
  for (const pid of pids) {
    try {
      const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      sums.set(name, (sums.get(name) ?? 0) + memoryKb([pid]).pss / 1024);
    } catch { /* gone */ }
  }
  return [...sums].sort((a, b) => b[1] - a[1]).map(([name, mb]) => `${name} ${mb.toFixed(0)}`).join(', ');
}

let lastBreakdown = '';

// Starts the application without a driver and waits for the main page's ready call and the
// hand-over, then for the window to settle; answers the summed PSS in MB (median of 3 samples).
async function atRest(env) {
  const app = launch({ ...env, TARNWICK_STARTUP_TIMING: '1' });
  try {
    await waitFor('the main page ready', () => app.stderrSoFar().includes('tarnwick-timing main ready'), 30000);
    await sleep(settleMs);
    const samples = [];
    for (let i = 0; i < 3; i++) {
      const pids = [app.child.pid, ...descendants(app.child.pid)];
      samples.push(memoryKb(pids).pss / 1024);
      lastBreakdown = `${byName(pids)}; private memory ${privateMb(pids).toFixed(0)} MB`;
      await sleep(1000);
    }
    return median(samples);
  } finally {
    app.stop();
    await app.ended;
  }
}

const fresh = [];
for (let run = 0; run < runs; run++) fresh.push(await atRest(freshEnv()));
const freshBreakdown = lastBreakdown;

const all = (xs) => xs.map((x) => x.toFixed(0)).join(', ');
console.log(`runs: ${runs}; PSS summed over the process tree, ${settleMs / 1000} s after the main page's ready call`);
console.log(`fresh application: ${median(fresh).toFixed(0)} MB (median; all ${all(fresh)}; goal at most 220)`);
console.log(`  by process in the last run: ${freshBreakdown}`);
if (process.env.MEMORY_REPOSITORIES === '0') process.exit(0);

const base = scratchDir('memory-');
const repos = ['uno', 'dos'].map((name) => ({ dir: join(base, name), name }));
for (const { dir } of repos) makeRepository(dir);
const env = freshEnv();
const driver = await startMain(env);
try {
  for (const { dir, name } of repos) await driver.invoke('remember_repository', { path: dir, name });
  await driver.execute('location.reload()');
  await waitFor('recent cards', () => driver.execute(`return document.querySelectorAll('.recent-card-main').length === 2`), 10000);
  await driver.execute(`Array.from(document.querySelectorAll('.recent-card-main')).find((b) => b.textContent.includes('uno')).click()`);
  await waitFor('uno open', async () => (await tabs(driver)).some((t) => t.name === 'uno' && t.active), 30000);
  await waitFor('the tabs to be enabled', () => driver.execute(`return !document.querySelector('.repo-tab-main').disabled`), 30000);
  await pressKey(driver, 'k', { ctrlKey: true });
  await waitFor('the palette', () => driver.execute(`return !!document.querySelector('.command-palette')`));
  await typeInPalette(driver, 'dos');
  await waitFor('dos in the palette', () => driver.execute(`return document.querySelector('.palette-item.is-active')?.textContent.includes('dos')`));
  await pressKey(driver, 'Enter');
  await waitFor('dos open', async () => (await tabs(driver)).length === 2, 30000);
  await sleep(2000);
} finally {
  await driver.quit();
}
const two = [];
for (let run = 0; run < runs; run++) two.push(await atRest(env));

console.log(`two repositories of ${commits} commits and ${files} files open: ${median(two).toFixed(0)} MB (median; all ${all(two)}; goal at most 300)`);
console.log(`  by process in the last run: ${lastBreakdown}`);
