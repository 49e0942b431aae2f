// The history list of a repository with 560 commits (HISTORY_VIEW_COMMITS=N for another
// size; the list shows the newest 500), measured inside the real web view:
//   node bench/history_view.mjs [loads] [scroll step in px]     (needs an X display and build/)
// Prints, as medians over the loads (each one a fresh page that opens the repository from its
// recent card): the time from the arrival of the list_history answer in the page to the first
// frame that holds the rows, and to the end of that frame's rendering; then the frame times
// while the list is scrolled from top to bottom by a fixed step per animation frame; then the
// time from a click on a row to the frame that shows that commit's detail.
// Where the scrolling frames spend their time: the frames split by whether the mounted rows
// changed before them (the row window moved), the time from a scroll event to the moved rows in
// the page, the web process's CPU per frame by thread (the page's own thread apart from the
// engine's drawing threads: llvmpipe is software OpenGL), and the same number of frames with
// nothing scrolled, for what a frame costs the engine by itself.
// HISTORY_VIEW_CSS='…' adds a style sheet before scrolling, to see what drawing one part of the
// rows costs. The web view draws without the engine's OpenGL compositor where the machine has
// no GPU render node; TARNWICK_COMPOSITING=on or off in the environment chooses instead, to
// set the two against each other on one machine. HISTORY_VIEW_SCREENSHOT=FILE.png saves the
// window scrolled to the middle of the list before the scrolling, to compare the rows and the
// graph between two builds by eye.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { join } from 'node:path';

import { freshEnv } from '../tests/e2e/app.mjs';
import { git, startMain } from '../tests/e2e/main_window.mjs';
import { scratchDir } from '../tests/e2e/scratch.mjs';
import { sleep, waitFor } from '../tests/e2e/webdriver.mjs';
import { cpuBetween, cpuPerFrame as perFrame, frameSummary, freshPageOnRecentCard, median, ms, threadCpu, webProcessOf } from './window_timing.mjs';

const loads = Number(process.argv[2] ?? 7);
const step = Number(process.argv[3] ?? 60);
const size = Number(process.env.HISTORY_VIEW_COMMITS ?? 560);
if (!Number.isInteger(size) || size < 2) throw new Error(`HISTORY_VIEW_COMMITS must be a whole number over 1: ${process.env.HISTORY_VIEW_COMMITS}`);

// `size` commits written by one `git fast-import`: a main line with a feature branch started every
// 20 commits, each getting a commit every third step and merged back 45 steps later, so two or
// three branch lanes run beside main at any time. The history reads the newest 500.
function fixtureRepository() {
  const repo = join(scratchDir('history-'), 'quinientos');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  const authors = [['Ana Pérez', 'ana@example.com'], ['Bruno Díaz', 'bruno@example.com'], ['Carmen Ruiz', 'carmen@example.com']];
  const chunks = [];
  const data = (text) => `data ${Buffer.byteLength(text)}\n${text}\n`;
  let mark = 0;
  let time = 1_700_000_000;
  const tips = new Map();  // branch → mark of its tip
  const open = [];         // [branch, merge step]
  const commit = (branch, message, parents, files) => {
    mark += 1;
    time += 3600;
    const [name, email] = authors[mark % authors.length];
    chunks.push(`commit refs/heads/${branch}\nmark :${mark}\n`,
      `author ${name} <${email}> ${time} +0000\ncommitter ${name} <${email}> ${time} +0000\n`, data(message));
    if (parents.length > 0) chunks.push(`from :${parents[0]}\n`);
    for (const other of parents.slice(1)) chunks.push(`merge :${other}\n`);
    for (const file of files) chunks.push(`M 100644 inline ${file}\n`, data(`${message}\n${file}\n`));
    chunks.push('\n');
    tips.set(branch, mark);
    return mark;
  };
  commit('main', 'Inicio del proyecto', [], ['README.md']);
  for (let s = 1; mark < size; s++) {
    if (s % 20 === 0) {
      const branch = `feature/tema-${s / 20}`;
      tips.set(branch, tips.get('main'));
      open.push([branch, s + 45]);
    }
    const due = open.findIndex(([, at]) => at === s);
    if (due >= 0) {
      const [branch] = open.splice(due, 1)[0];
      commit('main', `Merge branch '${branch}'`, [tips.get('main'), tips.get(branch)], []);
      continue;
    }
    const target = s % 3 === 0 && open.length > 0 ? open[s % open.length][0] : 'main';
    const files = [`src/modulo-${s % 17}.txt`, ...(s % 4 === 0 ? [`docs/nota-${s % 5}.md`] : [])];
    commit(target, `Cambio ${s} en ${target}: ajusta ${files[0]}`, [tips.get(target)], files);
  }
  execFileSync('git', ['fast-import', '--quiet'], { cwd: repo, input: chunks.join('') });
  git(repo, 'reset', '-q', '--hard', 'main');
  if (mark >= 560) {  // the main line is long enough for both
    git(repo, 'tag', 'v1.0', 'main~40');
    git(repo, 'tag', 'v0.9', 'main~200');
  }
  return { repo, commits: mark };
}

// Installed in the fresh page before the repository is opened: polls each animation frame for
// the first history row; the frame that first holds rows is followed by a task that runs once
// that frame's style, layout and paint are done.
const ARM_FIRST_PAINT = `
  window.__historyPaint = null;
  // The moment React puts the first row into the document (its commit), apart from the frame.
  let committed = null;
  const observer = new MutationObserver(() => {
    if (committed === null && document.querySelector('.history-row[data-hash]')) { committed = performance.now(); observer.disconnect(); }
  });
  observer.observe(document.body, { childList: true, subtree: true });
  const poll = () => {
    if (!document.querySelector('.history-row[data-hash]')) { requestAnimationFrame(poll); return; }
    const frame = performance.now();
    setTimeout(() => {
      const answer = performance.getEntriesByName('history:answer').pop();
      window.__historyPaint = {
        answer: answer ? answer.startTime : null,
        committed,
        frame,
        painted: performance.now(),
        rows: document.querySelectorAll('.history-row[data-hash]').length,
        total: document.querySelector('.history-count')?.textContent ?? '',
      };
    }, 0);
  };
  requestAnimationFrame(poll);
  document.querySelector('.recent-card-main').click();`;

// Scrolls the list's scroll area from top to bottom by a fixed step per animation frame and
// records the interval between frames; long tasks are observed too where the engine has them.
const SCROLL = `
  window.__historyScroll = null;
  const list = document.querySelector('.history-list');
  const step = arguments[0];
  const types = (typeof PerformanceObserver !== 'undefined' && PerformanceObserver.supportedEntryTypes) || [];
  const longTasks = [];
  let observer = null;
  if (types.includes('longtask')) {
    observer = new PerformanceObserver((entries) => { for (const e of entries.getEntries()) longTasks.push(e.duration); });
    observer.observe({ type: 'longtask' });
  }
  // Which frames follow a change of the mounted rows (the row window moved) and which do not.
  // The time from a scroll event to the end of the rendering that changed the rows (React's
  // render and commit, layout effects included): this listener runs after the view's own.
  let changed = 0;
  let scrolledAt = null;
  const renders = [];
  list.addEventListener('scroll', () => { scrolledAt = performance.now(); }, { passive: true });
  const mutations = new MutationObserver((records) => {
    for (const r of records) changed += r.addedNodes.length + r.removedNodes.length;
    if (scrolledAt !== null) renders.push(performance.now() - scrolledAt);
    scrolledAt = null;
  });
  mutations.observe(list, { childList: true });
  list.scrollTop = 0;
  const frames = [];
  const shifted = [];
  let last = null;
  const frame = (time) => {
    if (last !== null) { frames.push(time - last); shifted.push(changed > 0); }
    changed = 0;
    last = time;
    const before = list.scrollTop;
    list.scrollTop = before + step;
    if (list.scrollTop === before && frames.length > 0) {
      if (observer) observer.disconnect();
      mutations.disconnect();
      window.__historyScroll = {
        frames, shifted, renders, longTasks: observer ? longTasks : null,
        scrollHeight: list.scrollHeight, clientHeight: list.clientHeight,
        mountedRows: list.querySelectorAll('.history-row[data-hash]').length,
      };
      return;
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(() => requestAnimationFrame(frame));`;

// The same number of animation frames with nothing scrolled: what a frame costs the engine by
// itself (compositing the window), to set the scrolling frames against.
const IDLE = `
  window.__historyIdle = null;
  const count = arguments[0];
  const frames = [];
  let last = null;
  const frame = (time) => {
    if (last !== null) frames.push(time - last);
    last = time;
    if (frames.length >= count) { window.__historyIdle = frames; return; }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);`;

// Clicks a mounted row other than the selected one and waits, frame by frame, for the commit
// detail to show that commit's subject: the time from the click to that frame, and to the end
// of its rendering.
const SELECT = `
  const done = arguments[arguments.length - 1];
  const rows = Array.from(document.querySelectorAll('.history-row[data-hash]:not(.is-selected)'));
  const row = rows[arguments[0] % rows.length];
  const subject = row.querySelector('.history-subject').textContent;
  const start = performance.now();
  row.click();
  const poll = () => {
    if (document.querySelector('.commit-detail-subject')?.textContent !== subject) { requestAnimationFrame(poll); return; }
    const frame = performance.now();
    setTimeout(() => done({ frame: frame - start, painted: performance.now() - start }), 0);
  };
  requestAnimationFrame(poll);`;

const { repo, commits } = fixtureRepository();
const env = freshEnv();
const driver = await startMain(env);
let scrollCpu = null;
let idle = null;
let idleCpu = null;
const toAnswer = [];
const toCommit = [];
const toFrame = [];
const toPainted = [];
let shown = null;
let scroll = null;
let viewport = null;
const toDetail = [];
const toDetailPainted = [];
try {
  if (!(await driver.invoke('remember_repository', { path: repo, name: 'quinientos' })).ok) throw new Error('remember_repository failed');
  // One warm-up load, then the measured ones; each in a fresh page, opened from the recent card.
  for (let load = -1; load < loads; load++) {
    await freshPageOnRecentCard(driver, load < 0);
    await driver.execute(ARM_FIRST_PAINT);
    const paint = await waitFor('the history rows', () => driver.execute('return window.__historyPaint'), 30000, 50);
    if (paint.answer === null) throw new Error('the page did not mark the list_history answer');
    if (load < 0) continue;
    toCommit.push(paint.committed - paint.answer);
    toFrame.push(paint.frame - paint.answer);
    toPainted.push(paint.painted - paint.answer);
    shown = paint;
  }
  // Let the opening settle (HEAD selection, the commit detail) before scrolling.
  await waitFor('the commit detail', () => driver.execute(`return !!document.querySelector('.commit-detail-subject')`), 20000);
  viewport = await driver.execute('return `${innerWidth}×${innerHeight}`');
  // HISTORY_VIEW_CSS: a style sheet put into the page before scrolling, to see what drawing one
  // part of the rows costs (for example `.commit-graph-rail svg { display: none }`).
  if (process.env.HISTORY_VIEW_CSS) {
    await driver.execute(`const style = document.createElement('style'); style.textContent = arguments[0]; document.head.append(style);`, [process.env.HISTORY_VIEW_CSS]);
  }
  if (process.env.HISTORY_VIEW_SCREENSHOT) {
    // Set again until it holds (a late rendering of the opening may put the list back to its
    // top), then two frames: one for the scroll event's rendering of the moved rows, one to draw them.
    await waitFor('the list scrolled to its middle', () => driver.executeAsync(`
      const done = arguments[arguments.length - 1];
      const list = document.querySelector('.history-list');
      const middle = Math.floor(list.scrollHeight / 2);
      list.scrollTop = middle;
      requestAnimationFrame(() => requestAnimationFrame(() => done(Math.abs(list.scrollTop - middle) < 2)));`), 20000, 100);
    writeFileSync(process.env.HISTORY_VIEW_SCREENSHOT, Buffer.from(await driver.screenshot(), 'base64'));
  }
  const webProcess = webProcessOf(env.XDG_DATA_HOME);
  const cpuBefore = webProcess === null ? null : threadCpu(webProcess);
  await driver.execute(SCROLL, [step]);
  scroll = await waitFor('the end of the list', () => driver.execute('return window.__historyScroll'), 300000, 200);
  if (cpuBefore !== null) scrollCpu = cpuBetween(cpuBefore, threadCpu(webProcess));
  const idleBefore = webProcess === null ? null : threadCpu(webProcess);
  await driver.execute(IDLE, [120]);
  idle = await waitFor('the idle frames', () => driver.execute('return window.__historyIdle'), 120000, 200);
  if (idleBefore !== null) idleCpu = cpuBetween(idleBefore, threadCpu(webProcess));
  // Selecting commits: one warm-up, then one per load, each a different row.
  for (let pick = -1; pick < loads; pick++) {
    const selected = await driver.executeAsync(SELECT, [pick + 3]);
    await sleep(300);  // let the detail's other parts (file list, avatar) settle between picks
    if (pick < 0) continue;
    toDetail.push(selected.frame);
    toDetailPainted.push(selected.painted);
  }
} finally {
  await driver.quit();
}

const frames = scroll.frames;
const compositor = process.env.TARNWICK_COMPOSITING ?? '';
const renderNode = existsSync('/dev/dri') && readdirSync('/dev/dri').some((name) => name.startsWith('renderD'));
const drawing = compositor === 'on' || compositor === 'off'
  ? `OpenGL compositor ${compositor} (TARNWICK_COMPOSITING)`
  : `OpenGL compositor ${renderNode ? 'on' : 'off'} (${renderNode ? 'a' : 'no'} GPU render node)`;
console.log(`repository: ${commits} commits (merges and feature branches), the history shows ${shown.total}; window ${viewport}; ${cpus().length} × ${cpus()[0].model.trim()}; ${drawing}, under the current X display`);
console.log(`loads: ${loads} (after one warm-up), each a fresh page opening the repository from its recent card`);
console.log(`list_history answer → rows put into the page (the rendering's commit): ${ms(median(toCommit))} (median; all ${toCommit.map((x) => x.toFixed(0)).join(', ')})`);
console.log(`list_history answer → first frame with the rows: ${ms(median(toFrame))} (median; all ${toFrame.map((x) => x.toFixed(0)).join(', ')})`);
console.log(`list_history answer → that frame rendered: ${ms(median(toPainted))} (median; all ${toPainted.map((x) => x.toFixed(0)).join(', ')}); ${shown.rows} rows in the page`);
console.log(`scrolling the whole list by ${step} px per frame (${scroll.scrollHeight} px, ${frames.length} frames, ${scroll.mountedRows} rows mounted at the end): ${frameSummary(frames)}`);
const split = (moved) => frames.filter((_, i) => scroll.shifted[i] === moved);
for (const [moved, label] of [[true, 'frames after the mounted rows changed'], [false, 'frames with the same rows']]) {
  const some = split(moved);
  if (some.length > 0) console.log(`  ${label} (${some.length}): ${frameSummary(some)}`);
}
if (scroll.renders.length > 0) {
  console.log(`  scroll event → the moved rows in the page (${scroll.renders.length} renders): median ${ms(median(scroll.renders))}, max ${ms(Math.max(...scroll.renders))}`);
}
if (scrollCpu !== null) console.log(`web process CPU while scrolling: ${perFrame(scrollCpu, frames.length)}`);
console.log(`${idle.length} frames with nothing scrolled: ${frameSummary(idle)}${idleCpu === null ? '' : `; web process CPU ${perFrame(idleCpu, idle.length)}`}`);
console.log(scroll.longTasks === null
  ? 'long tasks: not reported by this engine (no "longtask" entry type); frames over 50 ms stand for them'
  : `long tasks while scrolling: ${scroll.longTasks.length} (longest ${ms(Math.max(0, ...scroll.longTasks))})`);
console.log(`selecting a commit → first frame with its detail: ${ms(median(toDetail))} (median; all ${toDetail.map((x) => x.toFixed(0)).join(', ')}); → that frame rendered: ${ms(median(toDetailPainted))}`);
