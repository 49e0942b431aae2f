// What a newcomer meets in the real window at 100 and 140 % zoom: the new-tab chooser's actions
// in sight, toasts that leave the command bar's buttons clickable, the history's search after a
// scroll on a long history, and the branch rows' keyboard focus ring.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshEnv } from '../app.mjs';
import { git, painted, saveScreenshot, setZoom, startMain, until } from '../main_window.mjs';
import { scratchDir } from '../scratch.mjs';
import { waitFor } from '../webdriver.mjs';

// A repository on main whose history is longer than the 500 commits the history reads, made
// in one fast-import run, with a branch beside main.
function longRepository(commits = 620) {
  const repo = join(scratchDir('screens-'), 'larga');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  let stream = '';
  for (let n = 1; n <= commits; n++) {
    const message = `Cambio ${n}`;
    stream += `commit refs/heads/main\nmark :${n}\ncommitter Ana <ana@example.com> ${1700000000 + n * 60} +0000\n`;
    stream += `data ${Buffer.byteLength(message)}\n${message}\n`;
    if (n > 1) stream += `from :${n - 1}\n`;
    stream += `M 644 inline nota.txt\ndata ${String(n).length + 1}\n${n}\n\n`;
  }
  execFileSync('git', ['fast-import', '--quiet'], { cwd: repo, input: stream });
  git(repo, 'checkout', '-q', '-f', 'main');
  git(repo, 'branch', 'tema');
  return repo;
}

// A small repository with a branch beside main.
function smallRepository() {
  const repo = join(scratchDir('screens-'), 'corta');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  writeFileSync(join(repo, 'README.md'), '# Corta\n');
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', 'Inicio');
  git(repo, 'branch', 'tema');
  return repo;
}

// Opens the repository in the main window through its recent card, at this zoom.
async function openRepository(driver, repo, percent) {
  assert.ok((await driver.invoke('remember_repository', { path: repo, name: 'prueba' })).ok);
  await driver.execute('location.reload()');
  await until(driver, 'the recent card', `return document.querySelectorAll('.recent-card-main').length === 1`);
  await driver.execute(`document.querySelector('.recent-card-main').click()`);
  await until(driver, 'the workspace', `return !!document.querySelector('.app-shell.is-workspace .command-bar') && !document.querySelector('.loading-overlay')`);
  if (percent !== 100) await setZoom(driver, percent);
  await painted(driver);
}

// Whether each element matched by the selector is in the window and gets the pointer at its
// centre; answers the list of those that do not.
const UNREACHABLE = `
  const [selector] = arguments;
  const out = [];
  for (const element of document.querySelectorAll(selector)) {
    const rect = element.getBoundingClientRect();
    const x = rect.left + rect.width / 2;
    const y = rect.top + rect.height / 2;
    const hit = document.elementFromPoint(x, y);
    const label = element.textContent.trim().replace(/\\s+/g, ' ').slice(0, 30);
    if (rect.bottom > window.innerHeight || rect.right > window.innerWidth || rect.width === 0) out.push(label + ' is outside the window (bottom ' + Math.round(rect.bottom) + ')');
    else if (!element.contains(hit)) out.push(label + ' is covered by ' + (hit ? hit.className || hit.tagName : 'nothing'));
  }
  return out;`;

async function chooserInSight(percent) {
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    if (percent !== 100) await setZoom(driver, percent);
    await driver.execute(`document.querySelector('button[aria-label="Nueva pestaña"]').click()`);
    await until(driver, 'the chooser', `return document.querySelectorAll('.chooser-choice').length === 3`);
    await painted(driver);
    await saveScreenshot(driver, `screens-chooser-${percent}`);
    assert.deepEqual(await driver.execute(UNREACHABLE, ['.chooser-choice']), [], 'Abrir, Clonar and Crear are in sight and clickable');
  } finally {
    await driver.quit();
  }
}

async function toastLeavesCommandBar(percent) {
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRepository(driver, smallRepository(), percent);
    // Fetch in a repository without remotes fails with a toast.
    await driver.execute(`Array.from(document.querySelectorAll('.command-bar button')).find((b) => b.textContent.trim() === 'Fetch').click()`);
    await until(driver, 'a toast', `return !!document.querySelector('.toast-card')`);
    await painted(driver);
    await saveScreenshot(driver, `screens-toast-${percent}`);
    const names = ['Fetch', 'Pull', 'Push', 'Merge', 'Rebase'];
    const covered = await driver.execute(`
      const [names] = arguments;
      const out = [];
      for (const button of document.querySelectorAll('.command-bar button, .top-bar button')) {
        if (!names.includes(button.textContent.trim()) && !button.closest('.top-bar')) continue;
        const rect = button.getBoundingClientRect();
        if (rect.width === 0) continue;
        const hit = document.elementFromPoint(rect.left + rect.width / 2, rect.top + rect.height / 2);
        if (!button.contains(hit)) out.push((button.getAttribute('aria-label') || button.textContent.trim()) + ' under ' + (hit?.className || hit?.tagName));
      }
      return out;`, [names]);
    assert.ok(await driver.execute(`return !!document.querySelector('.toast-card')`), 'the toast still shows');
    assert.deepEqual(covered, [], 'the toast covers no button of the top bar or the command bar');
    const pushFound = await driver.execute(`return Array.from(document.querySelectorAll('.command-bar button')).some((b) => b.textContent.trim() === 'Push')`);
    assert.ok(pushFound, 'the command bar shows Push');
  } finally {
    await driver.quit();
  }
}

async function searchAfterScroll(percent) {
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRepository(driver, longRepository(), percent);
    await until(driver, 'the history counter', `return document.querySelector('.history-count')?.textContent === '500 de los 500 commits más recientes'`);
    // The list scrolled down a little (further scrolls do not stay put while the repository
    // refreshes under the test), then a search: its rows show from the top.
    await driver.execute(`const list = document.querySelector('.history-list'); list.scrollTop = 2000;`);
    await painted(driver);
    await driver.execute(`
      const field = document.querySelector('input[aria-label="Buscar en el historial"]');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, 'Cambio 61');
      field.dispatchEvent(new Event('input', { bubbles: true }));`);
    const inSight = await until(driver, 'the found rows in sight', `
      const list = document.querySelector('.history-list');
      const box = list.getBoundingClientRect();
      const rows = Array.from(list.querySelectorAll('[role=option]')).filter((row) => {
        const rect = row.getBoundingClientRect();
        return rect.bottom > box.top && rect.top < box.bottom;
      }).map((row) => row.querySelector('.history-subject')?.textContent);
      return rows.includes('Cambio 619') && rows;`);
    // "Cambio 610" to "Cambio 619" (the loaded ones are 121 to 620), newest first.
    assert.equal(await driver.execute(`return document.querySelector('.history-count').textContent`), '10 de los 500 commits más recientes');
    await saveScreenshot(driver, `screens-history-search-${percent}`);
    assert.equal(inSight[0], 'Cambio 619', 'the list shows its found rows from the top');
  } finally {
    await driver.quit();
  }
}

async function branchFocusRing(percent) {
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRepository(driver, smallRepository(), percent);
    await until(driver, 'the branch rows', `return document.querySelectorAll('.sidebar-list li.branch-row .branch-leaf-button').length >= 2`);
    // Focused by the keyboard (Tab from the view switch), so :focus-visible applies.
    await driver.execute(`Array.from(document.querySelectorAll('button')).find((b) => b.textContent.trim() === 'Cambios')?.focus()`);
    await waitFor('a branch button reached with Tab', async () => {
      await driver.request('POST', driver.s('/actions'), { actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: '\uE004' }, { type: 'keyUp', value: '\uE004' }] }] });
      return driver.execute(`return !!document.activeElement?.matches('.sidebar-list li.branch-row .branch-leaf-button')`);
    });
    await until(driver, 'the branch button focused by the keyboard', `return document.activeElement?.matches('.sidebar-list li.branch-row .branch-leaf-button:focus-visible')`);
    await painted(driver);
    await saveScreenshot(driver, `screens-branch-focus-${percent}`);
    const clipped = await driver.execute(`
      const button = document.activeElement;
      const style = getComputedStyle(button);
      const width = parseFloat(style.outlineWidth) || 0;
      const offset = parseFloat(style.outlineOffset) || 0;
      if (style.outlineStyle === 'none' || width === 0) return ['the focused branch shows no ring'];
      const rect = button.getBoundingClientRect();
      const scale = rect.width / button.offsetWidth;
      const grow = (width + offset) * scale;
      const ring = { left: rect.left - grow, top: rect.top - grow, right: rect.right + grow, bottom: rect.bottom + grow };
      const out = [];
      for (let box = button.parentElement; box && box !== document.body; box = box.parentElement) {
        const boxStyle = getComputedStyle(box);
        if (boxStyle.overflowX === 'visible' && boxStyle.overflowY === 'visible') continue;
        const r = box.getBoundingClientRect();
        if (ring.left < r.left - 0.5 || ring.top < r.top - 0.5 || ring.right > r.right + 0.5 || ring.bottom > r.bottom + 0.5) out.push(box.tagName.toLowerCase() + '.' + box.className.split(' ').join('.'));
      }
      return out;`);
    assert.deepEqual(clipped, [], 'no ancestor clips the focused branch row\'s ring');
  } finally {
    await driver.quit();
  }
}

const LONG_BRANCH = 'feature/una-rama-con-un-nombre-muy-largo-para-la-barra';

async function longBranchName(percent) {
  const repo = smallRepository();
  git(repo, 'checkout', '-q', '-b', LONG_BRANCH);
  const driver = await startMain(freshEnv({ HOME: scratchDir('home-') }));
  try {
    await openRepository(driver, repo, percent);
    await until(driver, 'the branch in the command bar', `return document.querySelector('[data-tour="branch-toolbar"]')?.title === arguments[0]`, [LONG_BRANCH]);
    await painted(driver);
    await saveScreenshot(driver, `screens-long-branch-${percent}`);
    const bar = await driver.execute(`
      const bar = document.querySelector('.command-bar');
      const name = document.querySelector('[data-tour="branch-toolbar"] .command-bar-name');
      // A row of the bar: buttons whose vertical middles lie within 20 px of one another.
      const middles = Array.from(bar.querySelectorAll('button')).map((b) => { const r = b.getBoundingClientRect(); return (r.top + r.bottom) / 2; }).sort((a, b) => a - b);
      const rows = middles.filter((y, i) => i === 0 || y - middles[i - 1] > 20).length;
      return { rows, cut: name.scrollWidth > name.clientWidth, ellipsis: getComputedStyle(name).textOverflow, inside: bar.scrollWidth <= bar.clientWidth };`);
    assert.deepEqual(bar, { rows: percent === 100 ? 1 : bar.rows, cut: true, ellipsis: 'ellipsis', inside: true }, 'the long name is cut with an ellipsis; at 100 % the bar keeps one row');
  } finally {
    await driver.quit();
  }
}

export const tests = [100, 140].flatMap((percent) => [
  [`screens: the chooser's actions in sight at ${percent} %`, () => chooserInSight(percent), 90000],
  [`screens: a toast leaves the command bar clickable at ${percent} %`, () => toastLeavesCommandBar(percent), 90000],
  [`screens: a search after scrolling shows its rows at ${percent} %`, () => searchAfterScroll(percent), 120000],
  [`screens: the branch rows show their focus ring at ${percent} %`, () => branchFocusRing(percent), 90000],
  [`screens: a long branch name is cut in the command bar at ${percent} %`, () => longBranchName(percent), 90000],
]);
