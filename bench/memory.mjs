// Memory of the process tree at rest (driven by bench/memory.sh): the summed PSS
// (smaps_rollup) of the application and all its descendants, a fresh application and one
// restarted with two repositories open, each measured once the window has settled.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv, launch } from '../tests/e2e/app.mjs';
import { pressKey, startMain, tabs, typeInPalette } from '../tests/e2e/main_window.mjs';
import { descendants } from '../tests/e2e/processes.mjs';
import { scratchDir } from '../tests/e2e/scratch.mjs';
import { sleep, waitFor } from '../tests/e2e/webdriver.mjs';
import { fastImport } from './large_fixtures.mjs';
import { median, memoryKb, treeResidentKb } from './proc.mjs';

const runs = Number(process.argv[2] ?? 3);
const commits = Number(process.env.MEMORY_COMMITS ?? 2000);
const files = Number(process.env.MEMORY_FILES ?? 2000);
const settleMs = 10000;

// A repository of `commits` commits over `files` files in 100 × 50 folders (ten files a folder
// at 50,000), written by awk into fast-import and checked out: the first commit adds every file,
// each later one changes one. With MEMORY_CACHE set the repositories are kept in that folder
// (by name and size) and made only once.
function makeRepository(name, commits, files) {
  const cache = process.env.MEMORY_CACHE;
  const dir = join(cache ? join(cache, `${commits}-${files}`) : scratchDir('repo-'), name);
  if (cache && existsSync(join(dir, '.git', 'tarnwick-bench-complete'))) return dir;
  const started = Date.now();
  fastImport(dir, commits, files);
  writeFileSync(join(dir, '.git', 'tarnwick-bench-complete'), '');
  console.error(`made ${dir} (${commits} commits, ${files} files) in ${((Date.now() - started) / 1000).toFixed(0)} s`);
  return dir;
}

// The private (unshared) memory of the processes in MB. Library pages count as private while no
// other program maps them, so this too moves with what else runs on the machine; the tree's
// resident memory with shared pages counted once (treeResidentKb) does not.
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

// What one process's PSS is made of, by the kind of mapping, in MB: the anonymous memory (the
// allocators' and the JavaScript engine's heaps, read-write data of libraries), shared memory
// buffers (drawn pages handed between processes), mapped fonts, code and read-only data of
// libraries, and the rest.
function kindOf(path, perms) {
  if (path === '[heap]') return 'brk heap';
  if (path === '' || path.startsWith('[anon')) return 'anonymous';
  if (path.startsWith('[')) return 'other';
  if (path.startsWith('/memfd:') || path.startsWith('/dev/shm') || path.includes('(deleted)')) return 'shared buffers';
  if (/\.(ttf|otf|ttc|pfb|woff2?)$/i.test(path) || path.includes('fontconfig')) return 'fonts';
  if (path.startsWith('/dev/dri') || path.includes('mesa') || path.includes('dri/')) return 'graphics';
  if (/\.so(\.|$)/.test(path) || perms.includes('x')) return perms.includes('w') ? 'library data' : 'library code';
  return 'files';
}

function kindsOf(pid) {
  const sums = new Map();
  let kind = 'other';
  for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const header = /^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (header) kind = kindOf(header[2], header[1]);
    else if (line.startsWith('Pss:')) sums.set(kind, (sums.get(kind) ?? 0) + Number(line.split(/\s+/)[1]) / 1024);
  }
  return [...sums].filter(([, mb]) => mb >= 0.5).sort((a, b) => b[1] - a[1]).map(([k, mb]) => `${k} ${mb.toFixed(0)}`).join(', ');
}

function kindsBreakdown(pids) {
  const lines = [];
  for (const pid of pids) {
    try {
      lines.push(`    ${readFileSync(`/proc/${pid}/comm`, 'utf8').trim()} ${pid}: ${kindsOf(pid)}`);
    } catch { /* gone */ }
  }
  return lines.join('\n');
}

let lastBreakdown = '';
// The tree's resident memory with shared pages counted once, every sample of the current case.
let resident = [];

// Starts the application without a driver and waits for the main page's ready call and the
// hand-over, then for the window to settle; answers the summed PSS in MB (median of 3 samples).
async function atRest(env) {
  const app = launch({ ...env, TARNWICK_STARTUP_TIMING: '1' });
  try {
    await waitFor('the main page ready', () => app.stderrSoFar().includes('tarnwick-timing main ready'), 30000);
    await sleep(settleMs);
    const samples = [];
    const aloneSamples = [];
    for (let i = 0; i < 3; i++) {
      const pids = [app.child.pid, ...descendants(app.child.pid)];
      samples.push(memoryKb(pids).pss / 1024);
      const alone = treeResidentKb(pids);
      if (alone !== null) aloneSamples.push(alone / 1024);
      lastBreakdown = `${byName(pids)}; private memory ${privateMb(pids).toFixed(0)} MB\n  PSS by kind (MB):\n${kindsBreakdown(pids)}`;
      await sleep(1000);
    }
    if (aloneSamples.length > 0) resident.push(median(aloneSamples));
    if (process.env.MEMORY_EVERY_RUN) console.log(`  run at ${median(samples).toFixed(0)} MB: ${lastBreakdown}`);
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
const printResident = () => {
  if (resident.length > 0) console.log(`  resident with pages shared inside the tree counted once (as if alone on the machine): ${median(resident).toFixed(0)} MB (median; all ${all(resident)})`);
  resident = [];
};
printResident();
if (process.env.MEMORY_REPOSITORIES === '0') process.exit(0);

const sizes = [commits, Number(process.env.MEMORY_SECOND_COMMITS ?? commits)];
const repos = ['uno', 'dos'].map((name, i) => ({ dir: makeRepository(name, sizes[i], files), name }));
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

console.log(`two repositories of ${sizes.join(' and ')} commits over ${files} files open: ${median(two).toFixed(0)} MB (median; all ${all(two)}; goal at most 300)`);
console.log(`  by process in the last run: ${lastBreakdown}`);
printResident();
