// The sidebar's branch sections for a repository with 5,000 local branches, measured inside the
// real web view:
//   node bench/branch_sidebar.mjs [loads] [scroll step in px]     (needs an X display and build/)
// Prints, as medians over the loads (each a fresh page opening the repository from its recent
// card): the time from the arrival of the list_branches answer, and from the arrival of the last
// list of that reading (the sidebar's data is applied when every list is in), to the first frame
// that holds the branch rows and to the end of that frame's rendering; then the frame times while
// the sidebar is scrolled from top to bottom by a fixed step per animation frame, beside as many
// frames of the same page while nothing moves (what a frame and the machine's own stalls cost on
// this display). Goals: rows rendered within 100 ms of the answer, no scrolling frame over 50 ms.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { cpus } from 'node:os';
import { join } from 'node:path';

import { freshEnv } from '../tests/e2e/app.mjs';
import { git, startMain } from '../tests/e2e/main_window.mjs';
import { scratchDir } from '../tests/e2e/scratch.mjs';
import { sleep, waitFor } from '../tests/e2e/webdriver.mjs';
import { cpuBetween, cpuPerFrame, frameSummary, freshPageOnRecentCard, median, ms, threadCpu, webProcessOf } from './window_timing.mjs';

const loads = Number(process.argv[2] ?? 5);
const step = Number(process.argv[3] ?? 60);
const BRANCHES = 5000;

// One commit and 5,000 branches on it: 4,000 in 40 team folders (some two levels deep) and
// 1,000 at the top level, written by one `git update-ref --stdin`.
function fixtureRepository() {
  const repo = join(scratchDir('branches-bench-'), 'cinco-mil');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'commit', '-q', '--allow-empty', '-m', 'Inicio');
  const head = execFileSync('git', ['rev-parse', 'HEAD'], { cwd: repo, encoding: 'utf8' }).trim();
  const lines = [];
  for (let i = 1; i < BRANCHES; i++) {
    const name = i <= 4000 ? `equipo-${i % 40}/${i % 3 === 0 ? `epica-${i % 7}/` : ''}tarea-${i}` : `rama-suelta-${i}`;
    lines.push(`create refs/heads/${name} ${head}\n`);
  }
  execFileSync('git', ['update-ref', '--stdin'], { cwd: repo, input: lines.join('') });
  return repo;
}

const ARM_FIRST_PAINT = `
  window.__branchPaint = null;
  let committed = null;
  const observer = new MutationObserver(() => {
    if (committed === null && document.querySelector('.left-sidebar .branch-leaf')) { committed = performance.now(); observer.disconnect(); }
  });
  observer.observe(document.body, { childList: true, subtree: true });
  const poll = () => {
    if (!document.querySelector('.left-sidebar .branch-leaf')) { requestAnimationFrame(poll); return; }
    const frame = performance.now();
    setTimeout(() => {
      const answer = performance.getEntriesByName('branches:answer').pop();
      const lists = performance.getEntriesByName('lists:answer').pop();
      window.__branchPaint = {
        answer: answer ? answer.startTime : null,
        lists: lists ? lists.startTime : null,
        committed, frame, painted: performance.now(),
        rows: document.querySelectorAll('.left-sidebar .branch-row').length,
        count: document.querySelector('.left-sidebar [data-section="branches"] .sidebar-count')?.textContent ?? '',
      };
    }, 0);
  };
  requestAnimationFrame(poll);
  document.querySelector('.recent-card-main').click();`;

const SCROLL = `
  window.__branchScroll = null;
  const list = document.querySelector('.left-sidebar');
  const step = arguments[0];
  list.scrollTop = 0;
  const frames = [];
  let last = null;
  const frame = (time) => {
    if (last !== null) frames.push(time - last);
    last = time;
    const before = list.scrollTop;
    list.scrollTop = before + step;
    if (list.scrollTop === before && frames.length > 0) {
      window.__branchScroll = { frames, scrollHeight: list.scrollHeight, clientHeight: list.clientHeight,
        mountedRows: list.querySelectorAll('.branch-row').length };
      return;
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(() => requestAnimationFrame(frame));`;

const IDLE_FRAMES = `
  window.__idleFrames = null;
  const count = arguments[0];
  const frames = [];
  let last = null;
  const frame = (time) => {
    if (last !== null) frames.push(time - last);
    last = time;
    if (frames.length < count) requestAnimationFrame(frame);
    else window.__idleFrames = frames;
  };
  requestAnimationFrame(frame);`;

const repo = fixtureRepository();
const env = freshEnv();
const driver = await startMain(env);
const fromAnswer = { commit: [], frame: [], painted: [] };
const fromLists = { frame: [], painted: [] };
let shown = null;
let scroll = null;
let viewport = null;
let idle = null;
let scrollCpu = null;
let idleCpu = null;
try {
  if (!(await driver.invoke('remember_repository', { path: repo, name: 'cinco-mil' })).ok) throw new Error('remember_repository failed');
  for (let load = -1; load < loads; load++) {
    await freshPageOnRecentCard(driver, load < 0);
    await driver.execute(ARM_FIRST_PAINT);
    const paint = await waitFor('the branch rows', () => driver.execute('return window.__branchPaint'), 60000, 50);
    if (paint.answer === null || paint.lists === null) throw new Error('the page did not mark the list answers');
    if (load < 0) continue;
    fromAnswer.commit.push(paint.committed - paint.answer);
    fromAnswer.frame.push(paint.frame - paint.answer);
    fromAnswer.painted.push(paint.painted - paint.answer);
    fromLists.frame.push(paint.frame - paint.lists);
    fromLists.painted.push(paint.painted - paint.lists);
    shown = paint;
  }
  await sleep(1000);
  viewport = await driver.execute('return `${innerWidth}×${innerHeight}`');
  const webProcess = webProcessOf(env.XDG_DATA_HOME);
  const cpuBefore = webProcess === null ? null : threadCpu(webProcess);
  await driver.execute(SCROLL, [step]);
  scroll = await waitFor('the end of the sidebar', () => driver.execute('return window.__branchScroll'), 600000, 200);
  if (cpuBefore !== null) scrollCpu = cpuBetween(cpuBefore, threadCpu(webProcess));
  const idleBefore = webProcess === null ? null : threadCpu(webProcess);
  // As many frames of the same page while nothing moves: what the display and the machine cost
  // a frame on their own, stalls included, to read the scrolling frames against.
  await driver.execute(IDLE_FRAMES, [scroll.frames.length]);
  idle = await waitFor('the idle frames', () => driver.execute('return window.__idleFrames'), 600000, 200);
  if (idleBefore !== null) idleCpu = cpuBetween(idleBefore, threadCpu(webProcess));
} finally {
  await driver.quit();
}

const all = (xs) => xs.map((x) => x.toFixed(0)).join(', ');
const frames = scroll.frames;
console.log(`repository: ${BRANCHES} local branches (sidebar count ${shown.count}); window ${viewport}; ${cpus().length} × ${cpus()[0].model.trim()}, software rendering under the current X display`);
console.log(`loads: ${loads} (after one warm-up), each a fresh page opening the repository from its recent card`);
console.log(`list_branches answer → rows put into the page: ${ms(median(fromAnswer.commit))} (median; all ${all(fromAnswer.commit)})`);
console.log(`list_branches answer → first frame with the rows: ${ms(median(fromAnswer.frame))}; → that frame rendered: ${ms(median(fromAnswer.painted))} (all ${all(fromAnswer.painted)})`);
console.log(`last list of the reading → first frame with the rows: ${ms(median(fromLists.frame))}; → that frame rendered: ${ms(median(fromLists.painted))} (all ${all(fromLists.painted)}); ${shown.rows} branch rows in the page`);
console.log(`scrolling the sidebar by ${step} px per frame (${scroll.scrollHeight} px, ${frames.length} frames, ${scroll.mountedRows} rows mounted): ${frameSummary(frames)}${scrollCpu === null ? '' : `; web process CPU ${cpuPerFrame(scrollCpu, frames.length)}`}`);
console.log(`the same number of frames with nothing moving, for comparison: ${frameSummary(idle)}${idleCpu === null ? '' : `; web process CPU ${cpuPerFrame(idleCpu, idle.length)}`}`);
